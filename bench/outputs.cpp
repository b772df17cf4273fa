/*
 * Each claimed output carries an open stream from claimOutputs until writeOutputs or
 * abandonOutputs commits it, and a null stream marks one that was not asked for or is already
 * finished. Claiming must come first, and abandoning after writing does nothing, since a commit
 * clears the stream.
 */
#include "outputs.h"

#include "image_files.h"
#include "options.h"
#include "report_html.h"
#include "report_markdown.h"
#include "report_schema.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

static void cannotWrite(const std::string &path)
{
    std::fprintf(stderr, "mandel-bench: cannot write '%s': %s\n", path.c_str(), std::strerror(errno));
}

bool claimOutputs(const BenchOptions &o, Outputs *out)
{
    const std::string *paths[5] = {&o.pgmPath, &o.pngPath, &o.jsonPath, &o.markdownPath, &o.htmlPath};
    PendingFile *files[5] = {&out->pgm, &out->png, &out->json, &out->markdown, &out->html};
    for (int k = 0; k < 5; k++) {
        if (paths[k]->empty())
            continue;
        if (!openPendingFile(*paths[k], files[k])) {
            // Reported before the others are released, because closing and unlinking them can
            // change the errno that the message prints.
            cannotWrite(*paths[k]);
            abandonOutputs(out);
            return false;
        }
    }
    return true;
}

static bool finish(PendingFile *file, bool written)
{
    if (file->file == nullptr)
        return true;
    const std::string path = file->path;
    if (commitPendingFile(file, written))
        return true;
    cannotWrite(path);
    return false;
}

// Needs an open stream. A short fwrite passes false on, so the temporary is removed and the target
// stays as it was.
static bool writeText(PendingFile *file, const std::string &text)
{
    return finish(file, std::fwrite(text.data(), 1, text.size(), file->file) == text.size());
}

bool writeOutputs(const BenchOptions &, const ReportRecord &report, Outputs *out)
{
    // &= still evaluates its right side once ok is false, so one failure does not skip the later
    // files.
    bool ok = true;
    if (out->pgm.file)
        ok &= finish(&out->pgm, writePgm(out->pgm.file));
    if (out->png.file)
        ok &= finish(&out->png, writePng(out->png.file));
    if (out->json.file)
        ok &= writeText(&out->json, reportToJson(report).dump(2) + "\n");
    if (out->markdown.file)
        ok &= writeText(&out->markdown, runMarkdown(report));
    // The page gets its own PNG encoded in memory, whether or not a PNG file was claimed.
    if (out->html.file) {
        std::vector<unsigned char> png;
        encodePng(&png);
        ok &= writeText(&out->html, runHtml(report, png));
    }
    return ok;
}

void abandonOutputs(Outputs *out)
{
    for (PendingFile *f : {&out->pgm, &out->png, &out->json, &out->markdown, &out->html})
        if (f->file)
            commitPendingFile(f, false);
}
