// One table drawn three ways: the terminal, Markdown and HTML show the same
// columns, rows and legend, each in its own layout and with its own escaping.
#include "report/table.h"

#include <gtest/gtest.h>

namespace {

// A key column written once per run of equal keys in the terminal and
// untitled there, a column with a unit, one shown in the terminal only
// with --wide, and one set apart by a wider gap.
Table smallTable()
{
    TableColumn key{"kernel", "", 6, ALIGN_LEFT};
    key.titledInText = false;
    key.onceInText = true;
    TableColumn time{"median", "ms", 7};
    TableColumn extra{"max", "ms", 5};
    extra.wideOnly = true;
    TableColumn speed{"speed-up", "", 8};
    speed.gap = 2;
    Table t;
    t.title = "kernels <side by side>";
    t.id = "k";
    t.columns = {key, time, extra, speed};
    t.rows = {{{"sse", "1.500", "2.0", "1.00×"}, "", ""},
              {{"sse", "0.750", "9.0", "2.00×"}, "", "faster"},
              {{"a|b", "3.000", "4.0", "0.50×"}, "", ""}};
    t.legend = "speed-up: over\nthe first";
    return t;
}

TEST(ReportTable, EachFormatDrawsTheSameTable)
{
    const Table t = smallTable();
    EXPECT_EQ(textTable(t),
              "kernels <side by side>\n"
              "        median  speed-up\n"
              "            ms\n"
              "sse      1.500     1.00x\n"
              "         0.750     2.00x\n"
              "a|b      3.000     0.50x\n"
              "speed-up: over\nthe first\n");
    EXPECT_NE(textTable(t, true).find("        median   max  speed-up\n            ms    ms\n"
                                      "sse      1.500   2.0     1.00x\n"),
              std::string::npos);
    EXPECT_EQ(markdownTable(t),
              "\n### kernels \\<side by side\\>\n\n"
              "| kernel | median (ms) | max (ms) | speed-up |\n"
              "|---|---:|---:|---:|\n"
              "| sse | 1.500 | 2.0 | 1.00× |\n"
              "| sse | 0.750 | 9.0 | 2.00× |\n"
              "| a\\|b | 3.000 | 4.0 | 0.50× |\n"
              "\nspeed-up: over the first\n");
    EXPECT_EQ(htmlTable(t),
              "<h2>kernels &lt;side by side&gt;</h2>\n<table id=\"k\">\n"
              "<tr><th>kernel</th><th>median, ms</th><th>max, ms</th><th>speed-up</th></tr>\n"
              "<tr><td>sse</td><td>1.500</td><td>2.0</td><td>1.00×</td></tr>\n"
              "<tr class=\"faster\"><td>sse</td><td>0.750</td><td>9.0</td><td>2.00×</td></tr>\n"
              "<tr><td>a|b</td><td>3.000</td><td>4.0</td><td>0.50×</td></tr>\n"
              "</table>\n<p class=\"legend\">speed-up: over\nthe first</p>\n");
}

TEST(ReportTable, TheTerminalCanNameARowByOneKey)
{
    Table t;
    t.columns = {{"group", "", 0, ALIGN_LEFT}, {"threads", "", 0}, {"frames/s", "", 9}};
    t.textKeyColumns = 2;
    t.textKey = {"group, threads", "", 16, ALIGN_LEFT};
    t.rows = {{{"all", "15", "12.50"}, "all, 15 threads", ""}};
    EXPECT_EQ(textTable(t), "group, threads    frames/s\n"
                            "all, 15 threads      12.50\n");
    EXPECT_EQ(markdownTable(t), "| group | threads | frames/s |\n|---|---:|---:|\n| all | 15 | 12.50 |\n");
}

} // namespace
