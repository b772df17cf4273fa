/*
 * Lays out the contexts of several reports, for the terminal as a list of differences and a
 * closing sentence, for Markdown as one table. An aspect's differs flag decides where or how it
 * appears, and its values must stand in the order of the names.
 */
#include "report/context_differences.h"

#include "report/escape.h"
#include "report/table.h"
#include "text.h"

#include <algorithm>

std::string contextDifferencesText(const std::vector<std::string> &names, const std::vector<ContextAspect> &aspects,
                                   const std::string &noun)
{
    // At least 12, more when an aspect's name is longer, so that the values line up.
    size_t pad = 12;
    for (const ContextAspect &a : aspects)
        pad = std::max(pad, a.name.size());
    std::string out, same;
    bool any = false;
    for (const ContextAspect &a : aspects) {
        if (!a.differs) {
            if (a.name != "other work")
                same += (same.empty() ? "" : ", ") + a.name;
            continue;
        }
        out += any ? "" : "\nWhat differs:\n";
        any = true;
        // The aspect's name stands on its first line only; the lines below it are padded with
        // blanks.
        for (size_t k = 0; k < a.values.size(); k++)
            out += "  " + padRight(k == 0 ? a.name : "", static_cast<int>(pad)) + " " + names[k] + ": " + escapeTerminal(a.values[k]) +
                   "\n";
    }
    if (!any)
        out += "\nNothing differs in the context.\n";
    if (!same.empty())
        out += wrapText("The same in every " + noun + ": " + same + ".", 96, 2) + "\n";
    return out;
}

std::string contextAspectsMarkdown(const std::vector<std::string> &names, const std::vector<ContextAspect> &aspects)
{
    // The heading and its rule grow together, as Markdown needs the same number of columns in
    // both.
    std::string out = "|  |", rule = "|---|";
    for (const std::string &name : names) {
        out += " " + name + " |";
        rule += "---|";
    }
    out += "\n" + rule + "\n";
    for (const ContextAspect &a : aspects) {
        out += "| " + (a.differs ? "**" + a.name + "**" : a.name) + " |";
        for (const std::string &v : a.values)
            out += " " + markdownCell(v) + " |";
        out += "\n";
    }
    return out + "\nAspects in bold differ.\n";
}
