/*
 * Checks the printed CSV table against one rebuilt from model_line, for each model with blocking
 * off and on. The expected text is gathered row by row and compared with the captured output as a
 * whole, so a wrong count, a missing row or a changed order fails. A fixed size and the literal
 * opening rows pin the default table without relying on that rebuild.
 */
#include "report/table.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "printed.h"

namespace {

std::string table_of(const settings &rest) {
    const printout p = printed([&rest](std::FILE *f) { return print_table(f, rest); });
    EXPECT_TRUE(p.whole);
    return p.text;
}

// The fields follow the header's order: sprite 0 alone gives "0,1,58,2,1,2,0", whose last five add
// up to the line's 63 cycles.
std::string csv_line(const settings &s, const cycle_tallies &t) {
    return std::to_string(s.badline) + ',' + std::to_string(s.sprites) + ',' +
           std::to_string(t.cnt_cpu) + ',' + std::to_string(t.cnt_write) + ',' +
           std::to_string(t.cnt_third) + ',' + std::to_string(t.cnt_vic) + ',' +
           std::to_string(t.cnt_blocked) + '\n';
}

} // namespace

// Line by line, the tallies that the chart of each setting shows, on every
// model and in both modes.
TEST(Table, HoldsTheTalliesOfEverySetting) {
    for (int m = 0; m < model_count; ++m) {
        for (bool blocked : {false, true}) {
            const model_id model = static_cast<model_id>(m);
            std::string want = "badline,sprites,cpu,write,third,vic,blocked\n";
            static line_timeline timeline;
            for (bool badline : {false, true}) {
                for (int sprites = 0; sprites < 256; ++sprites) {
                    const settings s = {badline, sprites, blocked, model};
                    cycle_tallies tallies;
                    model_line(s, timeline, tallies);
                    want += csv_line(s, tallies);
                }
            }
            EXPECT_EQ(want, table_of(settings{0, 0, blocked, model})) << m << ' ' << blocked;
        }
    }
    EXPECT_EQ(8664u, table_of(settings{0, 0}).size());
}

// The table sets the badline and the mask itself, whatever it is given.
TEST(Table, SetsBadlineAndSpritesItself) {
    // A mask of -1 has every bit set, so a value leaking into the rows would show.
    EXPECT_EQ(table_of(settings{}), table_of(settings{true, -1}));
    EXPECT_EQ(0u, table_of(settings{0, 0})
                      .find("badline,sprites,cpu,write,third,vic,blocked\n"
                            "0,0,63,0,0,0,0\n"
                            "0,1,58,2,1,2,0\n"));
}
