/*
 * Collects a comparison as an ordered list of blocks, then draws that list as terminal text,
 * Markdown or HTML. The builder methods append in call order, and each block carries a mask of the
 * formats it appears in. Every drawer writes the files and the context first, then walks the
 * blocks, skipping those whose mask lacks its bit. Blocks hold raw text, escaped only while
 * drawing, so callers must not escape it beforehand; html() is the exception.
 */
#include "report/document.h"

#include "report/context_differences.h"
#include "report/escape.h"
#include "report/report_html.h"

void Document::heading(const std::string &text, const std::string &textWords, int formats)
{
    DocumentBlock b;
    b.kind = DocumentBlock::HEADING;
    b.text = text;
    b.textWords = textWords;
    b.formats = formats;
    blocks.push_back(b);
}

// The kind is left at its default, PARAGRAPH. summary() and legend() build on this method and then
// mark the block it has just appended.
void Document::paragraph(const std::string &text, int formats, bool gapInText)
{
    DocumentBlock b;
    b.text = text;
    b.formats = formats;
    b.gapInText = gapInText;
    blocks.push_back(b);
}

void Document::summary(const std::string &text, int formats)
{
    paragraph(text, formats);
    blocks.back().label = "Summary:";
}

void Document::legend(const std::string &text, int formats, bool gapInText)
{
    paragraph(text, formats, gapInText);
    blocks.back().legend = true;
}

void Document::table(const Table &t, int formats)
{
    DocumentBlock b;
    b.kind = DocumentBlock::TABLE;
    // A copy, so the caller may change its table afterwards and add it again for another format.
    b.table = t;
    b.formats = formats;
    blocks.push_back(b);
}

void Document::html(const std::string &html)
{
    DocumentBlock b;
    b.kind = DocumentBlock::HTML;
    // Drawn without escaping, so the caller must have escaped any text inside it.
    b.html = html;
    b.formats = IN_HTML;
    blocks.push_back(b);
}

// The files, as a row of cells each: name, file, date, version, and the
// kind's own column.
static std::vector<std::vector<std::string>> fileRows(const Document &d, bool titles)
{
    std::vector<std::vector<std::string>> rows;
    if (titles) {
        rows.push_back({"", "file", "date", "version"});
        // The title row and the file rows test the same field, so the extra cell is in all of them
        // or in none and the columns line up.
        if (!d.extraColumn.empty())
            rows.back().push_back(d.extraColumn);
    }
    for (const DocumentFile &f : d.files) {
        rows.push_back({f.name, f.path, f.date, f.version});
        if (!d.extraColumn.empty())
            rows.back().push_back(f.extra);
    }
    return rows;
}

// A legend is the program's own sentences, wrapped for the terminal: it
// keeps its line breaks, where any other text, which may quote a file, has
// its control characters shown, line breaks included.
static std::string terminalLines(const std::string &text)
{
    std::string out;
    size_t start = 0;
    // Each piece between breaks is escaped by itself and the break put back raw; escaping the
    // whole would print the break as a visible \n. What follows the last break is added without
    // one, since the caller ends the line.
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
        out += escapeTerminal(text.substr(start, end - start)) + "\n";
    return out + escapeTerminal(text.substr(start));
}

std::string documentText(const Document &d)
{
    std::string out;
    for (const std::vector<std::string> &f : fileRows(d, false)) {
        std::string line = f[0] + ": " + f[1] + " (" + f[2] + ", " + f[3];
        // Cells 0 to 3 are always there; a fifth exists only with an extra column. A line reads
        // "name: path (date, version, extra)" and is escaped once, when complete.
        for (size_t k = 4; k < f.size(); k++)
            line += ", " + f[k];
        out += escapeTerminal(line + ")") + "\n";
    }
    out += contextDifferencesText(d.names, d.aspects, d.recordNoun);
    for (const DocumentBlock &b : d.blocks) {
        if (!(b.formats & IN_TEXT))
            continue;
        switch (b.kind) {
        case DocumentBlock::HEADING:
            // The terminal's longer wording wins when there is one; the other two drawers use
            // `text` alone.
            out += "\n" + escapeTerminal(b.textWords.empty() ? b.text : b.textWords) + "\n";
            break;
        case DocumentBlock::PARAGRAPH:
            out += (b.gapInText ? "\n" : "") + (b.label.empty() ? "" : b.label + " ") +
                   (b.legend ? terminalLines(b.text) : escapeTerminal(b.text)) + "\n";
            break;
        case DocumentBlock::TABLE:
            out += textTable(b.table);
            break;
        case DocumentBlock::HTML:
            break;
        }
    }
    return out;
}

// Blocks in Markdown are set apart by blank lines.
std::string documentMarkdown(const Document &d)
{
    // Each part should end in one line break; the join at the end adds another between parts,
    // which makes the blank line.
    std::vector<std::string> parts;
    parts.push_back("## " + markdownLine(d.title) + "\n");
    const std::vector<std::vector<std::string>> files = fileRows(d, true);
    std::string table;
    for (size_t r = 0; r < files.size(); r++) {
        table += "|";
        // An empty cell is written as a single space, so "| |" still counts as a column.
        for (const std::string &cell : files[r])
            table += (cell.empty() ? " " : " " + markdownCell(cell) + " ") + "|";
        table += "\n";
        // Markdown needs a rule under the header row, with one group of dashes a column: four
        // columns give "|---|---|---|---|". The first group also writes the opening bar.
        if (r == 0)
            for (size_t k = 0; k < files[r].size(); k++)
                table += k == 0 ? "|---|" : "---|";
        table += r == 0 ? "\n" : "";
    }
    parts.push_back(table);
    parts.push_back("### Context\n");
    parts.push_back(contextAspectsMarkdown(d.names, d.aspects));
    for (const DocumentBlock &b : d.blocks) {
        if (!(b.formats & IN_MARKDOWN))
            continue;
        switch (b.kind) {
        case DocumentBlock::HEADING:
            parts.push_back("### " + markdownLine(b.text) + "\n");
            break;
        case DocumentBlock::PARAGRAPH:
            parts.push_back((b.label.empty() ? "" : "**" + b.label + "** ") + markdownLine(b.text) + "\n");
            break;
        case DocumentBlock::TABLE: {
            std::string t = markdownTable(b.table);
            // The line break it starts with is dropped, as the join already supplies the blank
            // line.
            parts.push_back(t[0] == '\n' ? t.substr(1) : t); // a titled table's heading is a block of its own
            break;
        }
        case DocumentBlock::HTML:
            break;
        }
    }
    std::string out;
    for (size_t k = 0; k < parts.size(); k++)
        out += (k ? "\n" : "") + parts[k];
    return out;
}

std::string documentHtml(const Document &d)
{
    const std::vector<std::vector<std::string>> files = fileRows(d, true);
    std::string body = "<table class=\"context\" id=\"files\">\n";
    for (size_t r = 0; r < files.size(); r++) {
        // Row 0 holds the titles, as fileRows was asked for them, and gets header cells.
        const char *cell = r == 0 ? "th" : "td";
        body += "<tr>";
        for (const std::string &c : files[r])
            body += std::string("<") + cell + ">" + escapeHtml(c) + "</" + cell + ">";
        body += "</tr>\n";
    }
    // No extra rows are passed: each record's date is already in the files table above.
    body += "</table>\n<h2>Context</h2>\n" + htmlContextTable(d.names, d.aspects, {}) +
            "<p class=\"legend\">Shaded rows differ.</p>\n";
    for (const DocumentBlock &b : d.blocks) {
        if (!(b.formats & IN_HTML))
            continue;
        switch (b.kind) {
        case DocumentBlock::HEADING:
            body += "<h2>" + escapeHtml(b.text) + "</h2>\n";
            break;
        case DocumentBlock::PARAGRAPH:
            body += std::string(b.legend ? "<p class=\"legend\">" : "<p>") +
                    (b.label.empty() ? "" : "<strong>" + escapeHtml(b.label) + "</strong> ") + escapeHtml(b.text) +
                    "</p>\n";
            break;
        case DocumentBlock::TABLE:
            body += htmlTable(b.table);
            break;
        case DocumentBlock::HTML:
            body += b.html;
            break;
        }
    }
    // The page title falls back to the document's title when none was set.
    return htmlPage(d.pageTitle.empty() ? d.title : d.pageTitle, body);
}
