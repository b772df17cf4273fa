/*
 * Runs compare once with Markdown and HTML output, then checks the files table in all three
 * formats. The expected date and version are read from each input report, so the rows are built
 * from the same data the program saw. Header rows are checked first, then one row per file.
 */
#include "files_table.h"

#include "run_bench.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// With a non-empty extraTitle, extras needs an entry for each file.
void expectFilesTableInEveryFormat(const std::string &folder, const std::vector<std::string> &files,
                                   const std::string &extraTitle, const std::vector<std::string> &extras)
{
    std::vector<std::string> args = {"compare"};
    args.insert(args.end(), files.begin(), files.end());
    args.insert(args.end(), {"--markdown", "files.md", "--html", "files.html"});
    const BenchRun run = runBench(folder, args);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string markdown = readFile(folder + "/files.md"), html = readFile(folder + "/files.html");

    const bool extra = !extraTitle.empty();
    EXPECT_NE(markdown.find("| | file | date | version |" + (extra ? " " + extraTitle + " |" : "") + "\n"),
              std::string::npos) << markdown;
    EXPECT_NE(html.find("<tr><th></th><th>file</th><th>date</th><th>version</th>" +
                        (extra ? "<th>" + extraTitle + "</th>" : "") + "</tr>"), std::string::npos) << html;
    for (size_t k = 0; k < files.size(); k++) {
        const nlohmann::json context = nlohmann::json::parse(readFile(folder + "/" + files[k]))["context"];
        // Names go by position: file 0 is A, file 1 is B.
        const std::string name(1, static_cast<char>('A' + k)), date = context["date"], version = context["version"];
        const std::vector<std::string> cells = {name, files[k], date, version};
        // The bracket stays open so that an extra can still be added; the search below closes it.
        std::string text = name + ": " + files[k] + " (" + date + ", " + version, md = "|", page = "<tr>";
        for (const std::string &cell : cells) {
            md += " " + cell + " |";
            page += "<td>" + cell + "</td>";
        }
        if (extra) {
            text += ", " + extras[k];
            md += " " + extras[k] + " |";
            page += "<td>" + extras[k] + "</td>";
        }
        EXPECT_NE(run.out.find(text + ")\n"), std::string::npos) << text << "\n" << run.out;
        EXPECT_NE(markdown.find(md + "\n"), std::string::npos) << md << "\n" << markdown;
        EXPECT_NE(html.find(page + "</tr>"), std::string::npos) << page << "\n" << html;
    }
}
