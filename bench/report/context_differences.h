// The context of reports put side by side, as compare shows it for runs,
// scores and deep tours alike.
#pragma once

#include "compare/comparison.h"

#include <string>
#include <vector>

// For the terminal: the aspects that differ, one report's value a line,
// or that nothing does; then the others in one sentence, "The same in
// every <noun>: ...". Some other work is always about, so "other work" is
// named only when it differs.
std::string contextDifferencesText(const std::vector<std::string> &names, const std::vector<ContextAspect> &aspects,
                                   const std::string &noun);

// For Markdown: every aspect, a column a report, those that differ in bold.
std::string contextAspectsMarkdown(const std::vector<std::string> &names, const std::vector<ContextAspect> &aspects);
