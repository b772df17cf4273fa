/*
 * Draws a ScoreTable as aligned terminal text, a Markdown pipe table or an HTML table. All three
 * go through the cells by column number, so leftAligned and every row must be as long as head.
 * Cells are held unescaped, and each format escapes them as it writes.
 */
#include "score/score_table.h"

#include "report/svg_plot.h"
#include "report/wording.h"

#include <algorithm>

std::string tableText(const ScoreTable &t)
{
    std::vector<int> widths(t.head.size(), 0);
    for (size_t c = 0; c < t.head.size(); c++) {
        // Widths have to be known for all rows before the first line is written.
        widths[c] = displayWidth(t.head[c]);
        for (const std::vector<std::string> &r : t.rows)
            widths[c] = std::max(widths[c], displayWidth(r[c]));
    }
    auto line = [&](const std::vector<std::string> &cells) {
        std::string out;
        for (size_t c = 0; c < cells.size(); c++) {
            if (c > 0)
                out += "  ";
            out += t.leftAligned[c] ? padRight(cells[c], widths[c]) : padLeft(cells[c], widths[c]);
        }
        // Padding at the end of a line is cut off, such as after a short or empty last cell.
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        return out + "\n";
    };
    std::string out = line(t.head);
    for (const std::vector<std::string> &r : t.rows)
        out += line(r);
    return out;
}

std::string markdownCell(const std::string &text)
{
    std::string out;
    for (char c : text) {
        // The backslash goes in first and the | follows below: a|b becomes a\|b. A line break
        // would end the table row, so it becomes a space.
        if (c == '|')
            out += '\\';
        out += c == '\n' ? ' ' : c;
    }
    return out;
}

std::string tableMarkdown(const ScoreTable &t)
{
    std::string out = "|", rule = "|";
    for (size_t c = 0; c < t.head.size(); c++) {
        out += " " + markdownCell(t.head[c]) + " |";
        // The colon at the right end of the rule aligns the column to the right.
        rule += t.leftAligned[c] ? "---|" : "---:|";
    }
    out += "\n" + rule + "\n";
    for (const std::vector<std::string> &r : t.rows) {
        out += "|";
        for (const std::string &cell : r)
            out += " " + markdownCell(cell) + " |";
        out += "\n";
    }
    return out;
}

std::string tableHtml(const ScoreTable &t)
{
    std::string out = "<table id=\"" + escapeHtml(t.id) + "\">\n<tr>";
    for (const std::string &h : t.head)
        out += "<th>" + escapeHtml(h) + "</th>";
    out += "</tr>\n";
    for (const std::vector<std::string> &r : t.rows) {
        out += "<tr>";
        // Left-aligned cells get the class "text", which leaves the alignment itself to the page's
        // style.
        for (size_t c = 0; c < r.size(); c++)
            out += std::string(t.leftAligned[c] ? "<td class=\"text\">" : "<td>") + escapeHtml(r[c]) + "</td>";
        out += "</tr>\n";
    }
    return out + "</table>\n";
}
