// What a report read back must hold beyond its shape, since reports come
// from other machines and are edited by hand: every number within the range
// it can have, checked on the JSON before any is converted to a C++ type;
// and the figures that compare judges by as the per-frame records give
// them, so that a summary that disagrees with its frames is refused rather
// than shown. Each throws ReportError naming the field.
#pragma once

#include "record/report_schema.h"

#include <nlohmann/json.hpp>

// Every number of the file that the reader converts, where present (a
// missing one is the reader's to report).
void checkNumbers(const nlohmann::json &report);

// After the shape is checked: the image the tour and the frame redrawn
// need, the frames in order, each run's time as the sum of its frames',
// the median run as the median, and each group's frames, seconds and
// frames/s (of the median run and of every run) from the frame times,
// within the rounding of those times to the nanosecond.
void checkFiguresAgainstFrames(const ReportRecord &report);
