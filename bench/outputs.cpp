#include "outputs.h"

#include "figures.h"
#include "image_files.h"
#include "options.h"
#include "report_json.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

static void cannotWrite(const std::string &path)
{
    std::fprintf(stderr, "mandel-bench: cannot write '%s': %s\n", path.c_str(), std::strerror(errno));
}

bool claimOutputs(const BenchOptions &o, Outputs *out)
{
    const std::string *paths[3] = {&o.pgmPath, &o.pngPath, &o.jsonPath};
    PendingFile *files[3] = {&out->pgm, &out->png, &out->json};
    for (int k = 0; k < 3; k++) {
        if (paths[k]->empty())
            continue;
        if (!openPendingFile(*paths[k], files[k])) {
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
    for (PendingFile *f : {&out->pgm, &out->png, &out->json})
        if (f->file)
            commitPendingFile(f, false);
}
