#include "record/json_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using nlohmann::json;

namespace {

std::string quoted(const std::string &path)
{
    return "'" + path + "'";
}

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The whole text, read in pieces so that a file without end (a FIFO, a
// device) stops at the bound instead of filling memory.
std::string readBounded(const std::string &path, bool regularOnly)
{
    // Looked at before it is opened: opening a FIFO would take its text
    // from the reader that comes after.
    struct stat st;
    if (regularOnly && (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
        throw ReportError(quoted(path) + " is not a regular file");
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ReportError("cannot read " + quoted(path) + ": " + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    if (fstat(fd, &st) != 0)
        throw ReportError("cannot read " + quoted(path) + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        throw ReportError("cannot read " + quoted(path) + ": " + std::strerror(EISDIR));
    if (regularOnly && !S_ISREG(st.st_mode))
        throw ReportError(quoted(path) + " is not a regular file");
    if (S_ISREG(st.st_mode) && st.st_size > MAX_REPORT_BYTES)
        throw ReportError(quoted(path) + " is too large for a report (more than " +
                          std::to_string(MAX_REPORT_BYTES >> 20) + " MB)");
    std::string text;
    if (S_ISREG(st.st_mode))
        text.reserve(static_cast<size_t>(st.st_size));
    std::vector<char> piece(1 << 16);
    long long whiteRun = 0;
    for (;;) {
        const ssize_t got = read(fd, piece.data(), piece.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw ReportError("cannot read " + quoted(path) + ": " + std::strerror(errno));
        if (got == 0)
            return text;
        for (ssize_t k = 0; k < got; k++)
            if (!isWhiteSpace(piece[k]))
                whiteRun = 0;
            else if (++whiteRun > MAX_REPORT_WHITE_SPACE)
                throw ReportError(quoted(path) + " holds more than " + std::to_string(MAX_REPORT_WHITE_SPACE >> 20) +
                                  " MB of white space in a row: not a report");
        if (static_cast<long long>(text.size()) + got > MAX_REPORT_BYTES)
            throw ReportError(quoted(path) + " is too large for a report (more than " +
                              std::to_string(MAX_REPORT_BYTES >> 20) + " MB)");
        text.append(piece.data(), static_cast<size_t>(got));
    }
}

// A pass over the text that builds nothing: it bounds the nesting and the
// number of values, estimates the memory the document will take and notes
// the keys of the top-level object.
class Survey : public nlohmann::json_sax<json> {
public:
    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t &) override { return value(); }
    bool string(string_t &s) override
    {
        bytes += s.size();
        return value();
    }
    bool binary(binary_t &) override { return value(); }
    bool start_object(std::size_t) override { return open(false); }
    bool key(string_t &k) override
    {
        bytes += k.size() + NODE_BYTES;
        if (levels.size() == 1)
            topKeys.insert(k);
        levels.back().key = k.size() > 40 ? k.substr(0, 40) + "..." : k;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &e) override
    {
        error = e.what();
        return false;
    }

    // What stopped the survey: the field nested too deep, or the error
    // (too many values, or the text is not JSON); both "" when none did.
    std::string tooDeep, error;
    long long values = 0;
    unsigned long long bytes = 0; // a generous estimate of the document in memory
    std::set<std::string> topKeys;

private:
    // Each value, plus its share of its container, rounded up; an object's
    // member costs a tree node more.
    static constexpr unsigned long long VALUE_BYTES = 48, NODE_BYTES = 96;

    struct Level {
        bool array;
        long long index = -1;
        std::string key;
    };

    bool value()
    {
        if (!levels.empty() && levels.back().array)
            levels.back().index++;
        bytes += VALUE_BYTES;
        if (++values > MAX_REPORT_VALUES) {
            error = "too many values";
            return false;
        }
        return true;
    }
    bool open(bool array)
    {
        if (!value())
            return false;
        if (levels.size() == static_cast<size_t>(MAX_REPORT_DEPTH)) {
            tooDeep = fieldName();
            return false;
        }
        levels.push_back(Level{array, -1, ""});
        return true;
    }
    bool close()
    {
        levels.pop_back();
        return true;
    }
    // "run_sets[0].runs[2]...": the first few steps of the way in.
    std::string fieldName() const
    {
        std::string name;
        for (size_t k = 0; k < levels.size() && k < 6; k++)
            if (levels[k].array)
                name += "[" + std::to_string(levels[k].index) + "]";
            else
                name += (name.empty() ? "" : ".") + levels[k].key;
        return levels.size() > 6 ? name + "..." : name;
    }

    std::vector<Level> levels;
};

Survey survey(const std::string &text)
{
    Survey s;
    json::sax_parse(text, &s);
    return s;
}

// Throws what is wrong with the text the survey went through.
void refuseUnbounded(const std::string &path, const Survey &s)
{
    if (!s.tooDeep.empty())
        throw ReportError(quoted(path) + ": \"" + s.tooDeep + "\" is nested more than " +
                          std::to_string(MAX_REPORT_DEPTH) + " levels deep");
    if (s.error == "too many values")
        throw ReportError(quoted(path) + " is too large for a report (more than " +
                          std::to_string(MAX_REPORT_VALUES) + " values)");
    if (!s.error.empty())
        throw ReportError(quoted(path) + " is not JSON: " + s.error);
}

// The address space left under a limit (ulimit -v), or -1 without one.
long long addressSpaceLeft()
{
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    long long pages = 0;
    if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return static_cast<long long>(limit.rlim_cur) - pages * sysconf(_SC_PAGESIZE);
}

std::string outOfMemory(const std::string &path)
{
    return "out of memory reading " + quoted(path);
}

} // namespace

json readReportJson(const std::string &path)
{
    try {
        const std::string text = readBounded(path, false);
        const Survey s = survey(text);
        refuseUnbounded(path, s);
        // The document and the records read from it; past the limit the
        // parser's own clean-up may need memory that is not there, so the
        // file is refused before it starts.
        const long long left = addressSpaceLeft();
        if (left >= 0 && static_cast<long long>(2 * s.bytes) > left)
            throw ReportError(outOfMemory(path) + " (it needs about " + std::to_string(2 * s.bytes >> 20) +
                                  " MB, " + std::to_string(std::max(0LL, left) >> 20) + " MB are left)",
                              1);
        return json::parse(text);
    } catch (const std::bad_alloc &) {
        throw ReportError(outOfMemory(path), 1);
    } catch (const json::exception &e) {
        throw ReportError(quoted(path) + " is not JSON: " + e.what());
    }
}

// The keys seen before the survey stopped count: a deep tour nested too
// deep is refused as a deep tour, by the reader of deep tours.
bool reportFileHasKey(const std::string &path, const char *key)
{
    try {
        const std::string text = readBounded(path, true);
        return survey(text).topKeys.count(key) > 0;
    } catch (const std::exception &) {
        return false;
    }
}

std::string reportFileProblem(const std::string &path)
{
    try {
        const std::string text = readBounded(path, false);
        refuseUnbounded(path, survey(text));
        return "";
    } catch (const std::bad_alloc &) {
        return outOfMemory(path);
    } catch (const ReportError &e) {
        return e.what();
    }
}
