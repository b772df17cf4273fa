/*
 * Claims the output files named in the options, then fills or discards them once the results are
 * there. The paths are laid out in the fixed order of the output list, checked against each other,
 * and opened only when all have passed. Each write then ends in finish, which commits the file and
 * reports a failure. The shared state is the `file` pointer in each PendingFile: null means not
 * claimed or already committed, so claiming has to come before any write.
 */
#include "output/outputs.h"

#include "options.h"
#include "output/image_files.h"
#include "record/report_schema.h"
#include "report/report_html.h"
#include "report/report_markdown.h"

#include <array>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

// Every output, and the option that names it, in the same order. A new
// output is added to both lists and to writeOutputs; the checks, the claim
// and the clean-up then cover it.
constexpr int OUTPUT_COUNT = 5;
using OutputPaths = std::array<const std::string *, OUTPUT_COUNT>;

static std::array<PendingFile *, OUTPUT_COUNT> filesOf(Outputs *out)
{
    return {&out->pgm, &out->png, &out->json, &out->markdown, &out->html};
}

static OutputPaths pathsOf(const BenchOptions &o)
{
    return {&o.pgmPath, &o.pngPath, &o.jsonPath, &o.markdownPath, &o.htmlPath};
}

static OutputPaths pathsOf(const CompareOptions &o)
{
    // Static because the array holds pointers that outlive this call. The string is empty, which
    // claimPaths takes as an output not asked for.
    static const std::string none;
    return {&none, &none, &none, &o.markdownPath, &o.htmlPath};
}

static OutputPaths pathsOf(const ScoreOptions &o)
{
    static const std::string none;
    return {&none, &none, &o.jsonPath, &o.markdownPath, &o.htmlPath};
}

static void cannotWrite(const std::string &path, const char *problem)
{
    std::fprintf(stderr, "%s: cannot write '%s': %s\n", programName, path.c_str(), problem);
}

// Whether the output would write one of the files read (the same device
// and inode, through whatever path).
static const std::string *inputWritten(const PendingFile &output, const std::vector<std::string> &inputs)
{
    for (const std::string &input : inputs) {
        struct stat st;
        // An output that does not exist yet cannot be one of the inputs, and its device and inode
        // were never filled in. An input that stat cannot find is passed over.
        if (output.exists && stat(input.c_str(), &st) == 0 && st.st_dev == output.device && st.st_ino == output.inode)
            return &input;
    }
    return nullptr;
}

static bool claimPaths(const OutputPaths &paths, Outputs *out, const std::vector<std::string> &inputs = {})
{
    const auto files = filesOf(out);
    // Resolved into locals first, so a conflict found at the last path returns with nothing opened
    // and *out untouched.
    PendingFile resolved[OUTPUT_COUNT];
    for (int k = 0; k < OUTPUT_COUNT; k++) {
        if (paths[k]->empty())
            continue;
        if (const char *problem = resolvePendingFile(*paths[k], &resolved[k])) {
            cannotWrite(*paths[k], problem);
            return false;
        }
        if (const std::string *input = inputWritten(resolved[k], inputs)) {
            std::fprintf(stderr, "%s: the output '%s' is the report '%s' that is read; each output needs a file of "
                                 "its own (see --help)\n",
                         programName, paths[k]->c_str(), input->c_str());
            return false;
        }
        // Compares with earlier outputs only, so each pair is met once: HTML (k = 4) is checked
        // against Markdown (j = 3), not the reverse.
        for (int j = 0; j < k; j++) {
            if (!paths[j]->empty() && sameFile(resolved[j], resolved[k])) {
                std::fprintf(stderr,
                             "%s: '%s' and '%s' are the same file; each output needs one of its own "
                             "(see --help)\n",
                             programName, paths[j]->c_str(), paths[k]->c_str());
                return false;
            }
        }
    }
    for (int k = 0; k < OUTPUT_COUNT; k++) {
        if (paths[k]->empty())
            continue;
        *files[k] = resolved[k];
        if (const char *problem = openPendingFile(files[k])) {
            cannotWrite(*paths[k], problem);
            // The output that failed to open has a null `file` and is skipped; those opened before
            // it are closed and their temporaries removed.
            abandonOutputs(out);
            return false;
        }
    }
    return true;
}

bool claimOutputs(const BenchOptions &o, Outputs *out)
{
    return claimPaths(pathsOf(o), out);
}

bool claimCompareOutputs(const CompareOptions &o, Outputs *out)
{
    return claimPaths(pathsOf(o), out, o.paths);
}

bool claimScoreOutputs(const ScoreOptions &o, Outputs *out)
{
    return claimPaths(pathsOf(o), out);
}

bool writesStandardOutput(Outputs *out)
{
    // The commit clears `file` but leaves `kind`, so this answers true only between the claim and
    // the write.
    for (const PendingFile *f : filesOf(out))
        if (f->file != nullptr && f->kind == OUTPUT_STANDARD)
            return true;
    return false;
}

static bool finish(PendingFile *file, bool written)
{
    if (file->file == nullptr)
        return true;
    const std::string path = file->path;
    // Called even when writing failed, since the commit also closes the file and removes its
    // temporary.
    const char *problem = commitPendingFile(file, written);
    if (problem == nullptr)
        return true;
    cannotWrite(path, problem);
    return false;
}

static bool writeText(PendingFile *file, const std::string &text)
{
    // Empty text counts as written, since 0 equals 0, and commits an empty file. Data still
    // buffered here can fail later, in the commit.
    return finish(file, std::fwrite(text.data(), 1, text.size(), file->file) == text.size());
}

bool writeOutputs(const BenchOptions &, const ReportRecord &report, Outputs *out)
{
    // `&=` does not short-circuit, so one failed output does not stop the next from being written.
    bool ok = true;
    if (out->pgm.file)
        ok &= finish(&out->pgm, writePgm(out->pgm.file));
    if (out->png.file)
        ok &= finish(&out->png, writePng(out->png.file));
    if (out->json.file)
        ok &= writeText(&out->json, reportToJson(report).dump(2) + "\n");
    if (out->markdown.file)
        ok &= writeText(&out->markdown, runMarkdown(report));
    if (out->html.file) {
        std::vector<unsigned char> png;
        encodePng(&png);
        ok &= writeText(&out->html, runHtml(report, png));
    }
    return ok;
}

bool writeImageFiles(Outputs *out, const std::function<bool(std::FILE *)> &pgm,
                     const std::function<bool(std::FILE *)> &png)
{
    bool ok = true;
    if (out->pgm.file)
        ok &= finish(&out->pgm, pgm(out->pgm.file));
    if (out->png.file)
        ok &= finish(&out->png, png(out->png.file));
    return ok;
}

bool writeJsonText(Outputs *out, const std::string &text)
{
    bool ok = true;
    if (out->json.file)
        ok &= writeText(&out->json, text);
    // The JSON file's pointer is null after its commit, so this drops only the others.
    abandonOutputs(out);
    return ok;
}

bool writeTextOutputs(Outputs *out, const std::string &json, const std::string &markdown, const std::string &html)
{
    bool ok = true;
    if (out->json.file)
        ok &= writeText(&out->json, json);
    if (out->markdown.file)
        ok &= writeText(&out->markdown, markdown);
    if (out->html.file)
        ok &= writeText(&out->html, html);
    return ok;
}

void abandonOutputs(Outputs *out)
{
    // A second call finds only null pointers and does nothing.
    for (PendingFile *f : filesOf(out))
        if (f->file)
            commitPendingFile(f, false);
}
