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
line run(int badline, int sprites, bool blocked = false) {
    line l;
    std::memset(&l.timeline, 0, sizeof l.timeline);
    std::memset(l.timeline.buf_cpu, '#', slot_count);
    l.tallies = {7, 7, 7, 7, 7};
    model_line(settings{badline, sprites, blocked}, l.timeline, l.tallies);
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

namespace {

// BA as the fetch schedule and the badline's window give it: low in P - 3
// to P + 1 of each enabled sprite, around the line, and in 12 to 54 of a
// badline.
bool ba_low(int c, int badline, int sprites) {
    for (int n = 0; n < sprite_count; ++n)
        for (int d = -3; d <= 1; ++d)
            if (enabled(sprites, n) && wrap((pointer_cycle[n] + d - 1) % 63 + 1) == c)
                return true;
    return badline && c >= 12 && c <= 54;
}

// Whether two enabled sprites' windows of BA meet or touch.
bool windows_touch(int sprites) {
    for (int c = 1; c <= 63; ++c)
        if (ba_low(c, 0, sprites) && ba_low(wrap(c - 1), 0, sprites) &&
            ba_low(wrap(c - 2), 0, sprites) && ba_low(wrap(c - 3), 0, sprites) &&
            ba_low(wrap(c - 4), 0, sprites) && ba_low(wrap(c - 5), 0, sprites))
            return true;
    return false;
}

} // namespace

TEST(Blocked, HandWorkedLines) {
    struct blocked_line {
        int sprites, badline;
        std::string marks;
        int cpu, write, third, vic, blocked;
    };
    // clang-format off
    const blocked_line table[] = {
        // sprites 0 and 2: the window of 2 joins that of 0
        {5,    0, marks({{'W', 55, 56}, {'w', 57, 57}, {'s', 58, 59}, {'*', 60, 61},
                         {'s', 62, 63}}),                                     54, 2, 1, 4,  2},
        // sprites 2 and 4: the windows join over the end of the line
        {0x14, 0, marks({{'*', 1, 2}, {'s', 3, 4}, {'W', 59, 60}, {'w', 61, 61},
                         {'s', 62, 63}}),                                     54, 2, 1, 4,  2},
        // a badline runs straight into the window of sprite 0
        {1,    1, marks({{'W', 12, 14}, {'c', 15, 54}, {'*', 55, 57}, {'s', 58, 59}}),
                                                                              15, 3, 0, 42, 3},
        {0xff, 1, marks({{'s', 1, 10}, {'W', 12, 14}, {'c', 15, 54}, {'*', 55, 57},
                         {'s', 58, 63}}),                                     1,  3, 0, 56, 3},
        // every other sprite: one stretch from 55 to 8, with gaps between the sprites
        {0x55, 0, marks({{'*', 1, 2}, {'s', 3, 4}, {'*', 5, 6}, {'s', 7, 8}, {'W', 55, 56},
                         {'w', 57, 57}, {'s', 58, 59}, {'*', 60, 61}, {'s', 62, 63}}),
                                                                              46, 2, 1, 8,  6},
        // sprites 3 and 7: the windows do not touch, so nothing is blocked
        {0x88, 0, marks({{'s', 1, 2}, {'W', 6, 7}, {'w', 8, 8}, {'s', 9, 10}, {'W', 61, 62},
                         {'w', 63, 63}}),                                     53, 4, 2, 4,  0},
        // the badline alone, and all sprites alone, are as without BA
        {0,    1, marks({{'W', 12, 14}, {'c', 15, 54}}),                      20, 3, 0, 40, 0},
        {0xff, 0, marks({{'s', 1, 10}, {'W', 55, 56}, {'w', 57, 57}, {'s', 58, 63}}),
                                                                              44, 2, 1, 16, 0},
    };
    // clang-format on
    for (const blocked_line &b : table) {
        const line l = run(b.badline, b.sprites, true);
        EXPECT_EQ(b.marks, phase_two_marks(l)) << b.sprites << ' ' << b.badline;
        const cycle_tallies &t = l.tallies;
        EXPECT_EQ(b.cpu, t.cnt_cpu) << b.sprites << ' ' << b.badline;
        EXPECT_EQ(b.write, t.cnt_write) << b.sprites << ' ' << b.badline;
        EXPECT_EQ(b.third, t.cnt_third) << b.sprites << ' ' << b.badline;
        EXPECT_EQ(b.vic, t.cnt_vic) << b.sprites << ' ' << b.badline;
        EXPECT_EQ(b.blocked, t.cnt_blocked) << b.sprites << ' ' << b.badline;
    }
}

// For all 512 settings: the blocked line is the line of the design's rules
// with "*" exactly where a write cycle follows three cycles of BA low.
TEST(Blocked, HoldsOverEverySetting) {
    for (int badline = 0; badline <= 1; ++badline) {
        for (int sprites = 0; sprites < 256; ++sprites) {
            const line plain = run(badline, sprites);
            const line chip = run(badline, sprites, true);
            for (int slot = first_slot; slot < slot_count; ++slot) {
                const placed was = mark_at(plain.timeline, slot);
                const placed got = mark_at(chip.timeline, slot);
                ASSERT_NE(none, got.row) << slot << ' ' << sprites << ' ' << badline;
                const int c = slot / 2;
                const bool stopped = ba_low(wrap(c - 1), badline, sprites) &&
                                     ba_low(wrap(c - 2), badline, sprites) &&
                                     ba_low(wrap(c - 3), badline, sprites);
                const bool write = slot % 2 == 1 && (was.mark == 'W' || was.mark == 'w');
                EXPECT_EQ(write && stopped ? '*' : was.mark, got.mark)
                    << c << ' ' << sprites << ' ' << badline;
                EXPECT_EQ(was.row, got.row);
            }
            const cycle_tallies &p = plain.tallies, &t = chip.tallies;
            EXPECT_EQ(0, p.cnt_blocked);
            EXPECT_EQ(63, t.cnt_cpu + t.cnt_write + t.cnt_third + t.cnt_vic + t.cnt_blocked);
            EXPECT_EQ(p.cnt_cpu, t.cnt_cpu);
            EXPECT_EQ(p.cnt_vic, t.cnt_vic);
            EXPECT_LE(t.cnt_write, p.cnt_write);
            EXPECT_LE(t.cnt_third, p.cnt_third);
            if (!badline && !windows_touch(sprites)) {
                EXPECT_EQ(phase_two_marks(plain), phase_two_marks(chip)) << sprites;
            }
        }
    }
}
