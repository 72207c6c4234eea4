/*
 * Prints reports from timelines and tallies filled in by hand and compares them with the text
 * wanted. Most tests start from a cleared line, change a few slots, counts or settings, have
 * print_report write into memory and cut the text into lines. The expectations go by line index,
 * so a line added to the report's head or legend moves the indices used here. Two tests stand
 * apart: one hands the report a stream that cannot be written, the other compares the number
 * printers with snprintf.
 */
#include "report/report.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "printed.h"
#include "report/number.h"

namespace {

// Cuts at each line break and leaves the break out. For "a\nb\n" start goes 0, 2, 4 and ends at
// the size; text after the last break would leave start short of it and fail the check.
std::vector<std::string> lines_of(const std::string &report) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = report.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(report.substr(start, nl - start));
    EXPECT_EQ(report.size(), start) << "the report ends with a line break";
    return lines;
}

// A failed print is recorded but does not stop the test, so whatever text came out is still cut
// and returned.
std::vector<std::string> report_lines(const line_timeline &t, const cycle_tallies &tallies,
                                      const settings &s) {
    const printout p = printed([&](std::FILE *f) { return print_report(f, t, tallies, s); });
    EXPECT_TRUE(p.whole);
    return lines_of(p.text);
}

// The value initialisation zeroes both members before clear_timeline lays out the line. Having its
// own constructor also lets a test declare a const blank_line without an initialiser.
struct blank_line {
    line_timeline timeline;
    cycle_tallies tallies;
    blank_line() : timeline(), tallies() {
        clear_timeline(timeline, tallies, model_id::vic_6567r8); // the longest line
    }
};

// A row of a 63-cycle line: two columns of wrap, the frame, 2 * 63 = 126 slots, the frame.
const std::string blank_row = "  |" + std::string(126, ' ') + "|";

} // namespace

// Before any rule has run the report still has its full shape.
TEST(Report, BlankLineHasFullShape) {
    const blank_line b;
    const std::vector<std::string> lines = report_lines(b.timeline, b.tallies, settings{0, 0});
    ASSERT_EQ(25u, lines.size());
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(blank_row, lines[i]);
    EXPECT_EQ("", lines[12]);
    EXPECT_EQ("CPU:  0", lines[13]);
    EXPECT_EQ("VIC:  0", lines[14]);
    EXPECT_EQ("      0", lines[15]);
    EXPECT_EQ("", lines[16]);
    EXPECT_EQ("i    - VIC idle accesses", lines[24]);
}

// The wrap column repeats slots 126 and 127; slots 0 and 1 never show.
TEST(Report, WrapColumnRepeatsCycle63) {
    // From slot 2 on, a slot's column is its number plus one: 'C' of slot 2 lands in column 3, 'Y'
    // of slot 126 in column 127. The same 'Y' and 'Z' open the row, where "AB" of slots 0 and 1
    // would otherwise stand.
    blank_line b;
    std::memcpy(b.timeline.buf_spr, "AB", 2);
    b.timeline.buf_spr[126] = 'Y';
    b.timeline.buf_spr[127] = 'Z';
    b.timeline.buf_spr[2] = 'C';
    const std::vector<std::string> lines = report_lines(b.timeline, b.tallies, settings{0, 0});
    const std::string want = "YZ|C" + std::string(123, ' ') + "YZ|";
    EXPECT_EQ(want, lines[6]);
    EXPECT_EQ(blank_row, lines[5]);
}

TEST(Report, SettingsLineShowsWhatIsSet) {
    struct settings_case {
        settings s;
        const char *line; // null: no settings line
    };
    // The mask prints as unsigned hex of at least two digits, so -1 gives ffffffff and 1 gives 01,
    // and a zero mask gives no piece. Each piece brings its own space on both sides, hence two
    // spaces between neighbours.
    const settings_case table[] = {
        {{0, 0},                                 nullptr                                  },
        {{1, 0},                                 " badline "                              },
        {{0, 1},                                 " sprenable=01 "                         },
        {{0, 256},                               " sprenable=100 "                        },
        {{0, -1},                                " sprenable=ffffffff "                   },
        {{0, INT32_MIN},                         " sprenable=80000000 "                   },
        {{1, 255},                               " badline  sprenable=ff "                },
        {{0, 0, false, model_id::vic_6567r8},    " model=6567r8 "                         },
        {{1, 255, true, model_id::vic_6567r56a}, " badline  sprenable=ff  model=6567r56a "},
    };
    const blank_line b;
    for (const settings_case &c : table) {
        const std::vector<std::string> lines = report_lines(b.timeline, b.tallies, c.s);
        // The flag blocked counts as 0 or 1 here, for the extra line in the legend: the last case
        // has 25 + 1 + 1 = 27 lines.
        ASSERT_EQ((c.line ? 26u : 25u) + c.s.blocked, lines.size());
        EXPECT_EQ(c.line ? c.line : "CPU:  0", lines[13]);
    }
}

TEST(Report, BracketsOnlyForWriteCycles) {
    struct tallies_case {
        cycle_tallies tallies;
        const char *cpu, *vic, *total;
    };
    // The CPU's bracket adds the second count to the first, the VIC's adds the third to the
    // fourth. For {58, 2, 1, 2} that is 58 + 2 = 60 and 2 + 1 = 3, together 63. A bracket depends
    // on the added count, not on the one before it, as {0, 0, 2, 0} shows.
    const tallies_case table[] = {
        {{63, 0, 0, 0},  "CPU: 63",           "VIC:  0",          "     63"},
        {{20, 3, 0, 40}, "CPU: 20 (+ 3=23) ", "VIC: 40",          "     63"},
        {{58, 2, 1, 2},  "CPU: 58 (+ 2=60) ", "VIC:  2 (+ 1= 3)", "     63"},
        {{1, 5, 1, 56},  "CPU:  1 (+ 5= 6) ", "VIC: 56 (+ 1=57)", "     63"},
        {{0, 0, 2, 0},   "CPU:  0",           "VIC:  0 (+ 2= 2)", "      2"},
    };
    const blank_line b;
    for (const tallies_case &c : table) {
        const std::vector<std::string> lines = report_lines(b.timeline, c.tallies, settings{0, 0});
        EXPECT_EQ(c.cpu, lines[13]);
        EXPECT_EQ(c.vic, lines[14]);
        EXPECT_EQ(c.total, lines[15]);
    }
}

// With --blocked the VIC's bracket adds the blocked cycles to the third
// write cycles, and the legend explains "*" after "w".
TEST(Report, BlockedCyclesCountWithTheVic) {
    const blank_line b;
    settings s = {0, 5, true};
    // The fifth count is the blocked cycles: the VIC's bracket is 1 + 2 = 3, its sum 4 + 3 = 7,
    // and 56 + 7 makes 63. The settings line for the mask 5 moves the counts down by one.
    std::vector<std::string> lines = report_lines(b.timeline, {54, 2, 1, 4, 2}, s);
    ASSERT_EQ(27u, lines.size());
    EXPECT_EQ("CPU: 54 (+ 2=56) ", lines[14]);
    EXPECT_EQ("VIC:  4 (+ 3= 7)", lines[15]);
    EXPECT_EQ("     63", lines[16]);
    EXPECT_EQ("w    - CPU 3rd write cycle", lines[20]);
    EXPECT_EQ("*    - CPU blocked cycles", lines[21]);
    EXPECT_EQ("c    - VIC video ram", lines[22]);
    // No third write cycles here, so the blocked ones alone must bring up the bracket.
    lines = report_lines(b.timeline, {15, 3, 0, 42, 3}, s);
    EXPECT_EQ("VIC: 42 (+ 3=45)", lines[15]);
    s.blocked = false;
    lines = report_lines(b.timeline, {54, 2, 1, 4, 2}, s);
    ASSERT_EQ(26u, lines.size());
    EXPECT_EQ("c    - VIC video ram", lines[21]);
}

// Every count at its widest, all settings pieces and all marks, on the
// longest line and with the longest model name: the report goes out whole.
TEST(Report, WidestValuesPrintWhole) {
    // The sums leave 32 bits: two counts make -4294967296, three -6442450944 and all five
    // -10737418240, so they must be added in a wider type.
    const cycle_tallies widest = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    for (model_id m : {model_id::vic_6567r8, model_id::vic_6567r56a}) {
        blank_line b;
        std::memset(b.timeline.buf_cpu, 'x', slots_of(max_line_cycles));
        const settings s = {1, -1, true, m};
        const std::vector<std::string> lines = report_lines(b.timeline, widest, s);
        ASSERT_EQ(27u, lines.size());
        EXPECT_EQ(std::string(" badline  sprenable=ffffffff  model=") + model_of(m).name + " ",
                  lines[13]);
        EXPECT_EQ("CPU: -2147483648 (+-2147483648=-4294967296) ", lines[14]);
        EXPECT_EQ("VIC: -2147483648 (+-4294967296=-6442450944)", lines[15]);
        EXPECT_EQ("     -10737418240", lines[16]);
        EXPECT_EQ("i    - VIC idle accesses", lines[26]);
    }
}

// An N-cycle line keeps the grid: 2N + 4 columns, the wrap column showing
// cycle N, the frame in columns 2 and 2N + 3.
TEST(Report, RowsFollowTheLineLength) {
    for (int m = 0; m < model_count; ++m) {
        const int cycles = models[m].cycles, slots = slots_of(cycles);
        blank_line b;
        b.timeline.buf_spr[2] = 'A';
        b.timeline.buf_spr[slots - 2] = 'Y';
        b.timeline.buf_spr[slots - 1] = 'Z';
        b.timeline.buf_spr[slots] = 'Q'; // behind the line: never shown
        const settings s = {0, 0, false, static_cast<model_id>(m)};
        const std::vector<std::string> lines = report_lines(b.timeline, b.tallies, s);
        // For 63 cycles the slots are 128, and 2 * 63 - 3 = 123 spaces lie between 'A' in slot 2
        // and 'Y' in slot 126.
        const std::string want = "YZ|A" + std::string(2 * cycles - 3, ' ') + "YZ|";
        EXPECT_EQ(want, lines[6]);
        for (int i : {0, 1, 2, 3, 4, 8})
            EXPECT_EQ(static_cast<std::size_t>(2 * cycles + 4), lines[i].size()) << i << ' ' << m;
        EXPECT_EQ("--|" + std::string(2 * cycles, '-') + "|", lines[3]);
        // This line keeps its length whatever the model, unlike the rows of the grid.
        EXPECT_EQ(131u, lines[9].size());
    }
}

TEST(Report, SaysWhenTheStreamRefusesIt) {
    const blank_line b;
    // Opened for reading, so every write to it fails and print_report has to pass that on.
    std::FILE *f = std::fopen("/dev/null", "r");
    ASSERT_NE(nullptr, f);
    EXPECT_FALSE(print_report(f, b.timeline, b.tallies, settings{0, 0}));
    std::fclose(f);
}

// The report's numbers print as printf's conversions would.
TEST(Report, NumbersPrintAsPrintfWould) {
    char want[64];
    // LLONG_MIN has no positive counterpart in its type, so a printer that simply negates the
    // value would overflow on it.
    for (long long v :
         {0LL, 1LL, 9LL, 10LL, 63LL, 100LL, -1LL, -10LL, 4LL * INT32_MIN, LLONG_MAX, LLONG_MIN}) {
        std::snprintf(want, sizeof want, "%2lld", v);
        // The comma drops the printer's own result and gives printed the bool it needs; the text
        // alone is compared.
        EXPECT_EQ(want, printed([v](std::FILE *f) { return put_decimal(f, v, 2), true; }).text);
        std::snprintf(want, sizeof want, "%lld", v);
        EXPECT_EQ(want, printed([v](std::FILE *f) { return put_decimal(f, v), true; }).text);
    }
    // 0xf must be padded to 0f, while 0x100 keeps its three digits.
    for (std::uint32_t v : {0u, 1u, 0xfu, 0x10u, 0xffu, 0x100u, 0x80000000u, 0xffffffffu}) {
        std::snprintf(want, sizeof want, "%02x", v);
        EXPECT_EQ(want, printed([v](std::FILE *f) { return put_hex(f, v), true; }).text);
    }
}
