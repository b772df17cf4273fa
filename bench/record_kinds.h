// The four kinds of record mandel-bench writes, each one struct of the
// interface record/record_kind.h describes: a run's report (RunKind), a
// score (ScoreKind), a deep tour (DeepTourKind) and an --at view
// (AtViewKind). Compare reads the first three; the kinds it reads are
// listed, in the order it tells them apart, in compareCommand() in
// compare_command.cpp. A new kind of record is a struct here, its record,
// reports and comparison in the rooms, and a line there.
#pragma once

#include "compare/comparison.h"
#include "compare/deep_tour_comparison.h"
#include "record/at_view_record.h"
#include "record/deep_tour_record.h"
#include "record/record_kind.h"
#include "record/report_schema.h"
#include "report/deep_tour_comparison_report.h"
#include "report/document.h"
#include "score/score_compare.h"
#include "score/score_record.h"

#include <string>
#include <vector>

struct RunKind {
    using Record = ReportRecord;
    using Compared = Comparison;
    static constexpr const char *key = nullptr; // a report that is none of the others
    static constexpr const char *one = "a run's report", *fileOfOne = "a run's report", *many = "runs' reports";
    static Record fromJson(const nlohmann::json &json) { return reportFromJson(json); }
    static nlohmann::json toJson(const Record &report) { return reportToJson(report); }
    // Only runs of one workload compare.
    static std::string incomparable(const Record &a, const std::string &pathA, const Record &b,
                                    const std::string &pathB);
    static Compared compare(const std::vector<std::string> &paths, const std::vector<Record> &reports)
    {
        return compareReports(paths, reports);
    }
    // With `picture`, the HTML's, the first report's last frame drawn again.
    static Document document(const Compared &comparison, bool picture);
};

struct ScoreKind {
    using Record = ScoreRecord;
    using Compared = ScoreComparison;
    static constexpr const char *key = "score";
    static constexpr const char *one = "a score", *fileOfOne = "a score", *many = "scores";
    static Record fromJson(const nlohmann::json &json) { return scoreFromJson(json); }
    static nlohmann::json toJson(const Record &score) { return scoreToJson(score); }
    // Only scores of one suite and version, both quick or both full, compare.
    static std::string incomparable(const Record &a, const std::string &pathA, const Record &b,
                                    const std::string &pathB);
    static Compared compare(const std::vector<std::string> &paths, const std::vector<Record> &scores)
    {
        return compareScores(paths, scores);
    }
    static Document document(const Compared &comparison, bool) { return scoreComparisonDocument(comparison); }
};

struct DeepTourKind {
    using Record = DeepTourRecord;
    using Compared = DeepTourComparison;
    static constexpr const char *key = "deep_tour";
    static constexpr const char *one = "a deep tour", *fileOfOne = "a deep tour's report", *many = "deep tours";
    static Record fromJson(const nlohmann::json &json) { return deepTourFromJson(json); }
    static nlohmann::json toJson(const Record &tour) { return deepTourToJson(tour); }
    // Any two deep tours compare: their stops are matched by width and budget.
    static std::string incomparable(const Record &, const std::string &, const Record &, const std::string &)
    {
        return "";
    }
    static Compared compare(const std::vector<std::string> &paths, const std::vector<Record> &tours)
    {
        return compareDeepTours(paths, tours);
    }
    static Document document(const Compared &comparison, bool) { return deepTourComparisonDocument(comparison); }
};

// Written only: a run's reader refuses it by its key, since compare does
// not read it.
struct AtViewKind {
    using Record = AtViewRecord;
    static constexpr const char *key = "at_view";
    static nlohmann::json toJson(const Record &view) { return atViewToJson(view); }
};

