// The one interface of the records the benchmark writes as JSON and reads
// back: a run's report, a score, a deep tour and an --at view. A kind of
// record is a struct of static members beside its record:
//
//   using Record = ...;                 the record, as the JSON file holds it
//   static constexpr const char *key;   the top-level key its files carry
//                                       ("score"), nullptr for a run's report,
//                                       which the other kinds are told from
//   static Record fromJson(const json&) the record read back: its numbers in
//                                       range and its figures checked against
//                                       each other; throws ReportError
//   static json toJson(const Record&)   the record as its file holds it
//
// and, for the kinds that compare reads (all but the --at view):
//
//   static constexpr const char *one, *fileOfOne, *many;
//                                       "a deep tour", "a deep tour's report",
//                                       "deep tours", for compare's refusal
//   static std::string incomparable(a, pathA, b, pathB)
//                                       why two records cannot be put side
//                                       by side, "" when they can
//   using Compared = ...;               the comparison (compare/side_by_side.h)
//   static Compared compare(paths, records)
//
// The templates below recognise, read and write every kind the same way;
// compare_command.cpp holds the one comparison every kind goes through.
#pragma once

#include "record/json_file.h"

#include <nlohmann/json.hpp>

#include <string>

// Whether a file holds a record of `Kind`: a JSON object with its key
// (false for anything else, unreadable files, pipes and devices included).
template <class Kind>
bool isFileOf(const std::string &path)
{
    return reportFileHasKey(path, Kind::key);
}

// Whether a document read is a record of `Kind`.
template <class Kind>
bool isJsonOf(const nlohmann::json &json)
{
    return json.is_object() && json.contains(Kind::key);
}

// Reads and checks a file of `Kind`; throws ReportError naming the file.
template <class Kind>
typename Kind::Record readRecordFile(const std::string &path)
{
    const nlohmann::json document = readReportJson(path);
    try {
        return Kind::fromJson(document);
    } catch (const ReportError &e) {
        throw ReportError("'" + path + "': " + e.what(), e.status);
    }
}

// The record as its file is written: indented JSON, ended by a newline.
template <class Kind>
std::string recordFileText(const typename Kind::Record &record)
{
    return Kind::toJson(record).dump(2) + "\n";
}

// Throws ReportError unless the document's schema is this program's.
void checkSchema(const nlohmann::json &json, std::string *schema);
