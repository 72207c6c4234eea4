#include "timeline/timeline.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "timeline/first_phase.h"
#include "timeline/schedule.h"
#include "timeline/second_phase.h"

namespace {

enum row { cpu, gfx, spr, idle, none };

const char *row_chars(const line_timeline &t, int r) {
    const char *rows[] = {t.buf_cpu, t.buf_gfx, t.buf_spr, t.buf_idle};
    return rows[r];
}

bool all_blank(const line_timeline &t) {
    for (int r = cpu; r <= idle; ++r)
        if (std::string(row_chars(t, r), slot_count) != std::string(slot_count, ' '))
            return false;
    return true;
}

struct placed {
    int row; // none when no row, or more than one, has a mark in the slot
    char mark;
};

placed mark_at(const line_timeline &t, int slot) {
    placed found = {none, ' '};
    int marked = 0;
    for (int r = cpu; r <= idle; ++r) {
        if (row_chars(t, r)[slot] != ' ') {
            found = {r, row_chars(t, r)[slot]};
            ++marked;
        }
    }
    return marked == 1 ? found : placed{none, ' '};
}

struct line {
    line_timeline timeline;
    cycle_tallies tallies;
};

// Every run of the model starts from rows that have held another line.
line run(int badline, int sprites) {
    line l;
    std::memset(&l.timeline, 0, sizeof l.timeline);
    std::memset(l.timeline.buf_cpu, '#', slot_count);
    l.tallies = {7, 7, 7, 7};
    clear_timeline(l.timeline, l.tallies);
    classify_line(settings{badline, sprites}, l.timeline, l.tallies);
    return l;
}

std::string phase_two_marks(const line &l) {
    std::string marks;
    for (int c = 1; c <= 63; ++c)
        marks += mark_at(l.timeline, 2 * c + 1).mark;
    return marks;
}

int enabled(int sprites, int n) {
    return (sprites >> n) & 1;
}

} // namespace

TEST(ClearTimeline, BlanksSlotsAndLeavesZeroBehind) {
    static line_timeline t;
    std::memset(t.buf_gfx, 'g', slot_count);
    cycle_tallies tallies = {1, 2, 3, 4};
    clear_timeline(t, tallies);
    for (int r = cpu; r <= idle; ++r) {
        EXPECT_EQ(std::string(slot_count, ' '), std::string(row_chars(t, r), slot_count));
        EXPECT_EQ(std::string(row_size - slot_count, '\0'),
                  std::string(row_chars(t, r) + slot_count, row_size - slot_count));
    }
    EXPECT_EQ(0, tallies.cnt_cpu);
    EXPECT_EQ(0, tallies.cnt_write);
    EXPECT_EQ(0, tallies.cnt_third);
    EXPECT_EQ(0, tallies.cnt_vic);
}

namespace {

// The first-phase access of cycle c as the fetch schedule and the fixed runs
// give it: a pointer fetch in each pointer cycle, the middle data access (or
// an idle access for a disabled sprite) in the cycle after it, refresh in 11
// to 15, "g" in 16 to 55 and idle accesses in 56 and 57.
placed fetch_access(int c, int sprites) {
    for (int n = 0; n < sprite_count; ++n) {
        if (c == pointer_cycle[n])
            return {spr, static_cast<char>('0' + n)};
        if (c == pointer_cycle[n] + 1)
            return enabled(sprites, n) ? placed{spr, 's'} : placed{idle, 'i'};
    }
    if (c >= 11 && c <= 15)
        return {gfx, 'r'};
    if (c >= 16 && c <= 55)
        return {gfx, 'g'};
    if (c == 56 || c == 57)
        return {idle, 'i'};
    return {none, ' '};
}

} // namespace

TEST(FirstPhase, FollowsTheFetchSchedule) {
    for (int badline = 0; badline <= 1; ++badline) {
        for (int sprites = 0; sprites < 256; ++sprites) {
            const line l = run(badline, sprites);
            for (int c = 1; c <= 63; ++c) {
                const placed want = fetch_access(c, sprites);
                const placed got = mark_at(l.timeline, 2 * c);
                ASSERT_NE(none, want.row) << "no access for cycle " << c;
                EXPECT_EQ(want.row, got.row) << c << ' ' << sprites;
                EXPECT_EQ(want.mark, got.mark) << c << ' ' << sprites;
            }
        }
    }
}

TEST(FirstPhase, WritesNothingOutsideItsSlots) {
    static line_timeline t;
    cycle_tallies tallies;
    clear_timeline(t, tallies);
    const settings all = {1, -1};
    for (int slot : {-2, 0, 1, 3, 127, 128, 130})
        classify_first_phase(slot, all, t);
    EXPECT_TRUE(all_blank(t));
}

TEST(SecondPhase, WritesAndCountsNothingOutsideItsSlots) {
    static line_timeline t;
    cycle_tallies tallies;
    clear_timeline(t, tallies);
    const settings all = {1, -1};
    for (int slot : {-1, 0, 1, 2, 126, 128, 129})
        classify_second_phase(slot, all, t, tallies);
    EXPECT_TRUE(all_blank(t));
    EXPECT_EQ(0, tallies.cnt_cpu + tallies.cnt_write + tallies.cnt_third + tallies.cnt_vic);
}

namespace {

struct run_of_marks {
    char mark;
    int first, last;
};

// The phase-2 marks of cycles 1 to 63, "x" where no run says otherwise.
std::string marks(std::initializer_list<run_of_marks> runs) {
    std::string m(63, 'x');
    for (const run_of_marks &r : runs)
        for (int c = r.first; c <= r.last; ++c)
            m[c - 1] = r.mark;
    return m;
}

} // namespace

TEST(SecondPhase, WholeLines) {
    struct whole_line {
        int sprites, badline;
        std::string marks;
        int cpu, write, third, vic;
    };
    // clang-format off
    const whole_line table[] = {
        {0,    0, marks({}),                                                       63, 0, 0, 0},
        {0,    1, marks({{'W', 12, 14}, {'c', 15, 54}}),                           20, 3, 0, 40},
        {0xff, 0, marks({{'s', 1, 10}, {'W', 55, 56}, {'w', 57, 57}, {'s', 58, 63}}),
                                                                                   44, 2, 1, 16},
        {0xff, 1, marks({{'s', 1, 10}, {'W', 12, 14}, {'c', 15, 54}, {'W', 55, 56},
                         {'w', 57, 57}, {'s', 58, 63}}),                           1,  5, 1, 56},
        {1,    0, marks({{'W', 55, 56}, {'w', 57, 57}, {'s', 58, 59}}),            58, 2, 1, 2},
        {1,    1, marks({{'W', 12, 14}, {'c', 15, 54}, {'W', 55, 56}, {'w', 57, 57},
                         {'s', 58, 59}}),                                          15, 5, 1, 42},
        {8,    0, marks({{'s', 1, 2}, {'W', 61, 62}, {'w', 63, 63}}),              58, 2, 1, 2},
        {0x10, 0, marks({{'W', 1, 1}, {'w', 2, 2}, {'s', 3, 4}, {'W', 63, 63}}),   58, 2, 1, 2},
        {3,    0, marks({{'W', 55, 56}, {'w', 57, 57}, {'s', 58, 61}}),            56, 2, 1, 4},
        {5,    0, marks({{'W', 55, 56}, {'w', 57, 57}, {'s', 58, 59}, {'W', 60, 60},
                         {'w', 61, 61}, {'s', 62, 63}}),                           54, 3, 2, 4},
        {0x55, 0, marks({{'W', 1, 1}, {'w', 2, 2}, {'s', 3, 4}, {'W', 5, 5}, {'w', 6, 6},
                         {'s', 7, 8}, {'W', 55, 56}, {'w', 57, 57}, {'s', 58, 59},
                         {'W', 60, 60}, {'w', 61, 61}, {'s', 62, 63}}),            46, 5, 4, 8},
        {0xaa, 0, marks({{'s', 1, 2}, {'W', 3, 3}, {'w', 4, 4}, {'s', 5, 6}, {'W', 7, 7},
                         {'w', 8, 8}, {'s', 9, 10}, {'W', 57, 58}, {'w', 59, 59},
                         {'s', 60, 61}, {'W', 62, 62}, {'w', 63, 63}}),            46, 5, 4, 8},
        {0x80, 1, marks({{'W', 6, 7}, {'w', 8, 8}, {'s', 9, 10}, {'W', 12, 14},
                         {'c', 15, 54}}),                                          15, 5, 1, 42},
    };
    // clang-format on
    for (const whole_line &w : table) {
        for (int high : {0, 0x100, -256}) { // bits above 7 change nothing
            const line l = run(w.badline, w.sprites | high);
            EXPECT_EQ(w.marks, phase_two_marks(l)) << w.sprites << ' ' << w.badline;
            EXPECT_EQ(w.cpu, l.tallies.cnt_cpu) << w.sprites << ' ' << w.badline;
            EXPECT_EQ(w.write, l.tallies.cnt_write) << w.sprites << ' ' << w.badline;
            EXPECT_EQ(w.third, l.tallies.cnt_third) << w.sprites << ' ' << w.badline;
            EXPECT_EQ(w.vic, l.tallies.cnt_vic) << w.sprites << ' ' << w.badline;
        }
    }
}

namespace {

// Cycle arithmetic wraps: the cycle before cycle 1 is cycle 63.
int wrap(int cycle) {
    return cycle < 1 ? cycle + 63 : cycle;
}

// The second-phase rule as the sprite windows and the badline stretch state
// it, worked out from the fetch schedule rather than cycle by cycle.
char window_mark(int c, int badline, int sprites) {
    char best = 'x';
    for (int n = 0; n < sprite_count; ++n) {
        if (!enabled(sprites, n))
            continue;
        const int p = pointer_cycle[n];
        if (c == p || c == p + 1)
            return 's';
        if (c == wrap(p - 1))
            best = 'w';
        else if (best == 'x' && (c == wrap(p - 2) || c == wrap(p - 3)))
            best = 'W';
    }
    if (best != 'x')
        return best;
    if (badline && c >= 15 && c <= 54)
        return 'c';
    if (badline && c >= 12 && c <= 14)
        return 'W';
    return 'x';
}

int row_of_second_phase(char mark) {
    return mark == 's' ? spr : mark == 'c' ? gfx : cpu;
}

} // namespace

// For all 512 settings of the model: one mark per slot in the row it
// belongs to, the windows of the fetch schedule, and the counts they imply.
TEST(ClassifyLine, HoldsOverEverySetting) {
    for (int badline = 0; badline <= 1; ++badline) {
        for (int sprites = 0; sprites < 256; ++sprites) {
            const line l = run(badline, sprites);
            for (int r = cpu; r <= idle; ++r) {
                EXPECT_EQ(' ', row_chars(l.timeline, r)[0]);
                EXPECT_EQ(' ', row_chars(l.timeline, r)[1]);
                EXPECT_EQ('\0', row_chars(l.timeline, r)[slot_count]);
            }
            for (int slot = first_slot; slot < slot_count; ++slot) {
                const placed got = mark_at(l.timeline, slot);
                ASSERT_NE(none, got.row) << slot << ' ' << sprites << ' ' << badline;
                if (slot % 2 == 0) {
                    EXPECT_NE(cpu, got.row);
                    continue;
                }
                const char want = window_mark(slot / 2, badline, sprites);
                EXPECT_EQ(want, got.mark) << slot / 2 << ' ' << sprites << ' ' << badline;
                EXPECT_EQ(row_of_second_phase(want), got.row);
            }
            const cycle_tallies &tallies = l.tallies;
            EXPECT_EQ(63,
                      tallies.cnt_cpu + tallies.cnt_write + tallies.cnt_third + tallies.cnt_vic);

            int vic = 40 * badline, third = 0, write = 3 * badline;
            for (int s = 0; s < sprite_count; ++s) {
                if (!enabled(sprites, s))
                    continue;
                vic += 2;
                if (s == 0 || !enabled(sprites, s - 1)) {
                    ++third;
                    write += s >= 2 && enabled(sprites, s - 2) ? 1 : 2;
                }
            }
            EXPECT_EQ(vic, tallies.cnt_vic) << sprites << ' ' << badline;
            EXPECT_EQ(third, tallies.cnt_third) << sprites << ' ' << badline;
            EXPECT_EQ(write, tallies.cnt_write) << sprites << ' ' << badline;
        }
    }
}
