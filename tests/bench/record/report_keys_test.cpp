// The JSON report's keys are documented on one page, docs/json-report.md:
// every key that real reports hold is there, and the page lists no key
// that they lack (a key that the page says is left out when unknown may
// be missing here). The reports are the short tours', which between them
// have every optional part: the scalar baseline, the scaling runs and the
// kernels side by side; two deep tours', one of them checked; and a
// checked --at view's past double precision.
#include "run_bench.h"
#include "short_tour.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <sstream>
#include <string>

using nlohmann::json;

namespace {

std::string joinKey(const std::string &prefix, const std::string &key)
{
    return prefix.empty() ? key : prefix + "." + key;
}

// Every key as a path: "context.cores", and "run_sets[].groups[].frames"
// for a key of the objects of a list.
void collectKeys(const json &j, const std::string &prefix, std::set<std::string> *keys)
{
    if (j.is_object()) {
        for (const auto &item : j.items()) {
            const std::string path = joinKey(prefix, item.key());
            keys->insert(path);
            collectKeys(item.value(), path, keys);
        }
    } else if (j.is_array()) {
        for (const json &element : j)
            if (element.is_object())
                collectKeys(element, prefix + "[]", keys);
    }
}

// The text between the first pair of backquotes ("" if none).
std::string firstQuoted(const std::string &line)
{
    const size_t open = line.find('`');
    const size_t close = open == std::string::npos ? open : line.find('`', open + 1);
    return close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

// The page's keys with the text of their rows. A heading names the object
// whose keys the table below it lists (no quoted name: the top level); a
// row that documents a key opens with it quoted.
std::map<std::string, std::string> documentedKeys(const std::string &page)
{
    std::map<std::string, std::string> keys;
    std::istringstream lines(page);
    std::string line, object;
    while (std::getline(lines, line)) {
        if (line.rfind("#", 0) == 0)
            object = firstQuoted(line);
        else if (line.rfind("| `", 0) == 0)
            keys[joinKey(object, firstQuoted(line))] = line;
    }
    return keys;
}

TEST(ReportKeys, EveryKeyOfARealReportIsDocumentedAndNoOther)
{
    std::set<std::string> written;
    for (const ShortTour *tour : {&shortTour(), &kernelsTour(), &deepTour(), &checkedDeepTour(), &deepAtView()}) {
        ASSERT_EQ(tour->run.status, 0) << tour->run.err;
        ASSERT_TRUE(tour->json.is_object());
        collectKeys(tour->json, "", &written);
    }
    const std::string page = readFile(MANDEL_DOCS_DIR "/json-report.md");
    ASSERT_FALSE(page.empty()) << "cannot read " MANDEL_DOCS_DIR "/json-report.md";
    const std::map<std::string, std::string> documented = documentedKeys(page);

    for (const std::string &key : written)
        EXPECT_EQ(documented.count(key), 1u) << "the reports have " << key << ", which json-report.md does not document";
    for (const auto &[key, row] : documented) {
        if (written.count(key) == 0) {
            EXPECT_NE(row.find("left out when unknown"), std::string::npos)
                << "json-report.md documents " << key << ", which no report has";
        }
    }
}

} // namespace
