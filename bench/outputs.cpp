#include "outputs.h"

#include "figures.h"
#include "image_files.h"
#include "options.h"
#include "report_json.h"

#include <array>
#include <cstdio>

// Every output, and the option that names it, in the same order. A new
// output is added to both lists and to writeOutputs; the checks, the claim
// and the clean-up then cover it.
constexpr int OUTPUT_COUNT = 3;

static std::array<PendingFile *, OUTPUT_COUNT> filesOf(Outputs *out)
{
    return {&out->pgm, &out->png, &out->json};
}

static std::array<const std::string *, OUTPUT_COUNT> pathsOf(const BenchOptions &o)
{
    return {&o.pgmPath, &o.pngPath, &o.jsonPath};
}

static void cannotWrite(const std::string &path, const char *problem)
{
    std::fprintf(stderr, "mandel-bench: cannot write '%s': %s\n", path.c_str(), problem);
}

bool claimOutputs(const BenchOptions &o, Outputs *out)
{
    const auto paths = pathsOf(o);
    const auto files = filesOf(out);
    PendingFile resolved[OUTPUT_COUNT];
    for (int k = 0; k < OUTPUT_COUNT; k++) {
        if (paths[k]->empty())
            continue;
        if (const char *problem = resolvePendingFile(*paths[k], &resolved[k])) {
            cannotWrite(*paths[k], problem);
            return false;
        }
        for (int j = 0; j < k; j++) {
            if (!paths[j]->empty() && sameFile(resolved[j], resolved[k])) {
                std::fprintf(stderr,
                             "mandel-bench: '%s' and '%s' are the same file; each output needs one of its own "
                             "(see --help)\n",
                             paths[j]->c_str(), paths[k]->c_str());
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
            abandonOutputs(out);
            return false;
        }
    }
    return true;
}

bool writesStandardOutput(Outputs *out)
{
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
    const char *problem = commitPendingFile(file, written);
    if (problem == nullptr)
        return true;
    cannotWrite(path, problem);
    return false;
}

bool writeOutputs(const BenchOptions &, const Report &report, Outputs *out)
{
    bool ok = true;
    if (out->pgm.file)
        ok &= finish(&out->pgm, writePgm(out->pgm.file));
    if (out->png.file)
        ok &= finish(&out->png, writePng(out->png.file));
    if (out->json.file) {
        const std::string text = reportJson(report);
        ok &= finish(&out->json, std::fwrite(text.data(), 1, text.size(), out->json.file) == text.size());
    }
    return ok;
}

void abandonOutputs(Outputs *out)
{
    for (PendingFile *f : filesOf(out))
        if (f->file)
            commitPendingFile(f, false);
}
