// A comparison as one document, built once and drawn three ways: on the
// terminal, as Markdown and as an HTML page. Every kind of record puts its
// comparison into this shape; the drawers below are the only code that
// knows how each format writes the files, the context, a heading, a
// paragraph, a table or a plot, so that the three say the same things in
// the same order.
//
// A document is the files it was read from (one row each, the same columns
// in every format), their context aspect by aspect, and then blocks in
// order. A block may be left out of some formats: plots and the picture
// are HTML's alone, and the terminal gathers the summaries at its end
// where the files give one after each pairing.
#pragma once

#include "compare/side_by_side.h"
#include "report/table.h"

#include <string>
#include <vector>

// The formats a block is drawn in.
enum DocumentFormat { IN_TEXT = 1, IN_MARKDOWN = 2, IN_HTML = 4, IN_FILES = IN_MARKDOWN | IN_HTML, IN_ALL = 7 };

struct DocumentBlock {
    enum Kind { HEADING, PARAGRAPH, TABLE, HTML };
    Kind kind = PARAGRAPH;
    std::string text;       // a heading's or a paragraph's, unescaped
    std::string textWords;  // the terminal's heading, when it says more than `text`
    std::string label;      // a paragraph's lead, in bold where the format has bold ("Summary:")
    bool legend = false;    // a paragraph on what the tables mean, in the program's own words
                            // (kept as wrapped on the terminal), set apart in HTML
    bool gapInText = false; // the terminal leaves a blank line before this paragraph
    Table table;
    std::string html; // an HTML block: built escaped, drawn as it is
    int formats = IN_ALL;
};

// One file read, as the files table shows it.
struct DocumentFile {
    std::string name, path, date, version;
    std::string extra; // the value of the kind's own column (Document::extraColumn), if it has one
};

struct Document {
    std::string title;       // "mandel-bench compare: deep tours"
    std::string pageTitle;   // the HTML page's title, when it says more than `title`
    std::string recordNoun;  // what each file is, for "The same in every report: ..."
    std::vector<DocumentFile> files;
    std::string extraColumn; // the title of a column of the kind's own ("runs"), or ""
    std::vector<std::string> names; // the records' names, the context's columns
    std::vector<ContextAspect> aspects;
    std::vector<DocumentBlock> blocks;

    void heading(const std::string &text, const std::string &textWords = "", int formats = IN_ALL);
    void paragraph(const std::string &text, int formats = IN_ALL, bool gapInText = false);
    void summary(const std::string &text, int formats); // a paragraph led by "Summary:"
    void legend(const std::string &text, int formats = IN_ALL, bool gapInText = false);
    void table(const Table &table, int formats = IN_ALL);
    void html(const std::string &html);
};

// The files and the context of records side by side.
template <class Record, class Pairing, class Describe>
Document documentOf(const std::string &title, const std::string &recordNoun, const SideBySide<Record, Pairing> &c,
                    Describe describe)
{
    Document d;
    d.title = title;
    d.recordNoun = recordNoun;
    d.names = c.names;
    d.aspects = c.aspects;
    for (size_t k = 0; k < c.records.size(); k++) {
        DocumentFile f{c.names[k], c.paths[k], c.records[k].context.date, c.records[k].context.version, ""};
        f.extra = describe(c.records[k]);
        d.files.push_back(f);
    }
    return d;
}

std::string documentText(const Document &document);
std::string documentMarkdown(const Document &document);
std::string documentHtml(const Document &document);
