// The report of a run as Markdown for pasting into an
// issue or a wiki: the same tables as on the terminal, every column.
#pragma once

#include "record/report_schema.h"

#include <string>

std::string runMarkdown(const ReportRecord &report);
