// The last frame of a report's workload, drawn again with the frame code:
// for the page of a comparison, whose reports hold figures and digests but
// no pictures.
#pragma once

#include "record/report_schema.h"

#include <vector>

// The frame as a PNG in the viewer's palette; empty when the report's size
// is not one a run could have had, or when the frame drawn here is not the
// one the report's digest names.
std::vector<unsigned char> redrawLastFrame(const ReportRecord &report);
