// Reading a report's JSON from a file that may come from anywhere. Before
// the document is built in memory its text is bounded (its size, its runs
// of white space, its nesting, its values, the memory the document would
// take), so that a crafted or runaway file (a FIFO that never ends, arrays
// nested a hundred thousand deep, millions of stops) is refused with one
// short line instead of exhausting the stack or the address space.
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

// A file that cannot be read as a report of this schema; the text says
// what is wrong, the status is what the program then ends with: 2 for a
// file that is not what it should be (the default), 1 where the file may
// be fine but the machine could not hold it (out of memory).
struct ReportError : std::runtime_error {
    explicit ReportError(const std::string &what, int status = 2) : std::runtime_error(what), status(status) {}
    int status;
};

// The bounds. A real report is at most a few hundred megabytes (a million
// frames), a few levels deep, pretty-printed with short indents.
constexpr long long MAX_REPORT_BYTES = 1LL << 30;
constexpr long long MAX_REPORT_WHITE_SPACE = 1 << 20; // in one run
constexpr int MAX_REPORT_DEPTH = 32;
constexpr long long MAX_REPORT_VALUES = 64LL << 20;

// Reads and parses a report file. Throws ReportError naming the file: it
// cannot be read, is too large, too deep, not JSON, or the document would
// not fit in memory (status 1).
nlohmann::json readReportJson(const std::string &path);

// Whether a regular file holds a JSON object with the given top-level key
// (false for anything else, unreadable files, pipes and devices included).
bool reportFileHasKey(const std::string &path, const char *key);

// Why a file cannot be read as JSON within the bounds, as readReportJson()
// would say it; "" when it can.
std::string reportFileProblem(const std::string &path);
