#include "vic/timeline.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vic/first_phase.h"
#include "vic/second_phase.h"

namespace {

enum row { cpu, gfx, spr, idle, none };

const char *row_chars(const line_timeline &t, int r) {
    const char *rows[] = {t.buf_cpu, t.buf_gfx, t.buf_spr, t.buf_idle};
    return rows[r];
}

bool all_blank(const line_timeline &t, int slots) {
    for (int r = cpu; r <= idle; ++r)
        if (std::string(row_chars(t, r), slots) != std::string(slots, ' '))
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
line run(bool badline, int sprites, bool blocked = false, model_id model = model_id::vic_6569) {
    line l;
    std::memset(&l.timeline, 0, sizeof l.timeline);
    std::memset(l.timeline.buf_cpu, '#', slots_of(max_line_cycles));
    l.tallies = {7, 7, 7, 7, 7};
    model_line(settings{badline, sprites, blocked, model}, l.timeline, l.tallies);
    return l;
}

std::string phase_two_marks(const line &l, int cycles = 63) {
    std::string marks;
    for (int c = 1; c <= cycles; ++c)
        marks += mark_at(l.timeline, 2 * c + 1).mark;
    return marks;
}

int enabled(int sprites, int n) {
    return (sprites >> n) & 1;
}

model_id id_of(int m) {
    return static_cast<model_id>(m);
}

// Cycle arithmetic wraps: the cycle before cycle 1 is the line's last.
int wrap(int cycle, int cycles) {
    return cycle < 1 ? cycle + cycles : cycle > cycles ? cycle - cycles : cycle;
}

} // namespace

TEST(ClearTimeline, BlanksSlotsAndLeavesZeroBehind) {
    for (int m = 0; m < model_count; ++m) {
        static line_timeline t;
        std::memset(&t, 0, sizeof t);
        std::memset(t.buf_gfx, 'g', row_size);
        cycle_tallies tallies = {1, 2, 3, 4, 5};
        clear_timeline(t, tallies, id_of(m));
        const int slots = slots_of(models[m].cycles);
        for (int r = cpu; r <= idle; ++r)
            EXPECT_EQ(std::string(slots, ' '), std::string(row_chars(t, r), slots));
        EXPECT_EQ(std::string(row_size - slots, '\0'),
                  std::string(t.buf_cpu + slots, row_size - slots));
        EXPECT_EQ(std::string(row_size - slots, 'g'),
                  std::string(t.buf_gfx + slots, row_size - slots));
        EXPECT_EQ(0, tallies.cnt_cpu + tallies.cnt_write + tallies.cnt_third + tallies.cnt_vic +
                         tallies.cnt_blocked);
    }
    // The 6569 by default: slots 0 to 127, zero behind.
    static line_timeline t;
    cycle_tallies tallies;
    clear_timeline(t, tallies);
    EXPECT_EQ(std::string(128, ' '), std::string(t.buf_idle, 128));
    EXPECT_EQ(std::string(128, '\0'), std::string(t.buf_idle + 128, 128));
}

namespace {

// The phase-1 idle cycles that belong to no sprite, by model: the cycles
// the NTSC chips insert after cycle 57 and, on the 6567R8, cycle 10.
bool listed_idle(int model, int c) {
    const std::vector<int> idle[] = {
        {56,  57},
        {  56,  57,   58},
        { 56, 57,   58, 10},
    };
    const std::vector<int> &cycles = idle[model];
    return std::find(cycles.begin(), cycles.end(), c) != cycles.end();
}

// The first-phase access of cycle c as the fetch schedule and the fixed runs
// give it: a pointer fetch in each pointer cycle, the middle data access (or
// an idle access for a disabled sprite) in the cycle after it, refresh in 11
// to 15, "g" in 16 to 55 and the model's own idle cycles.
placed fetch_access(int model, int c, int sprites) {
    const chip_model &m = models[model];
    for (int n = 0; n < sprite_count; ++n) {
        if (c == m.pointer_cycle[n])
            return {spr, static_cast<char>('0' + n)};
        if (c == wrap(m.pointer_cycle[n] + 1, m.cycles))
            return enabled(sprites, n) ? placed{spr, 's'} : placed{idle, 'i'};
    }
    if (c >= 11 && c <= 15)
        return {gfx, 'r'};
    if (c >= 16 && c <= 55)
        return {gfx, 'g'};
    if (listed_idle(model, c))
        return {idle, 'i'};
    return {none, ' '};
}

} // namespace

namespace {

// A rule of the 6569 as the chip's timing tables state it, for a run of
// cycles: the tests in order, the first that holds deciding the mark, else
// the last column. A test names a sprite, 0 to 7, or the badline.
constexpr int badline_test = 8;

struct bit_test {
    int when;
    char mark;
};

struct cycle_rule {
    int first, last;
    std::vector<bit_test> tests;
    char otherwise;
};

// clang-format off
const cycle_rule pal_first_phase[] = {
    {1,  1,  {},         '3'}, // pointer fetch, sprite 3
    {2,  2,  {{3, 's'}}, 'i'}, // middle data access, sprite 3
    {3,  3,  {},         '4'},
    {4,  4,  {{4, 's'}}, 'i'},
    {5,  5,  {},         '5'},
    {6,  6,  {{5, 's'}}, 'i'},
    {7,  7,  {},         '6'},
    {8,  8,  {{6, 's'}}, 'i'},
    {9,  9,  {},         '7'},
    {10, 10, {{7, 's'}}, 'i'},
    {11, 15, {},         'r'}, // refresh
    {16, 55, {},         'g'}, // "g" accesses
    {56, 57, {},         'i'}, // idle
    {58, 58, {},         '0'},
    {59, 59, {{0, 's'}}, 'i'},
    {60, 60, {},         '1'},
    {61, 61, {{1, 's'}}, 'i'},
    {62, 62, {},         '2'},
    {63, 63, {{2, 's'}}, 'i'},
};

const cycle_rule pal_second_phase[] = {
    {55, 55, {{0, 'W'}},                     'x'},
    {56, 56, {{0, 'W'}},                     'x'},
    {57, 57, {{0, 'w'}, {1, 'W'}},           'x'},
    {58, 58, {{0, 's'}, {1, 'W'}},           'x'},
    {59, 59, {{0, 's'}, {1, 'w'}, {2, 'W'}}, 'x'},
    {60, 60, {{1, 's'}, {2, 'W'}},           'x'},
    {61, 61, {{1, 's'}, {2, 'w'}, {3, 'W'}}, 'x'},
    {62, 62, {{2, 's'}, {3, 'W'}},           'x'},
    {63, 63, {{2, 's'}, {3, 'w'}, {4, 'W'}}, 'x'},
    {1,  1,  {{3, 's'}, {4, 'W'}},           'x'},
    {2,  2,  {{3, 's'}, {4, 'w'}, {5, 'W'}}, 'x'},
    {3,  3,  {{4, 's'}, {5, 'W'}},           'x'},
    {4,  4,  {{4, 's'}, {5, 'w'}, {6, 'W'}}, 'x'},
    {5,  5,  {{5, 's'}, {6, 'W'}},           'x'},
    {6,  6,  {{5, 's'}, {6, 'w'}, {7, 'W'}}, 'x'},
    {7,  7,  {{6, 's'}, {7, 'W'}},           'x'},
    {8,  8,  {{6, 's'}, {7, 'w'}},           'x'},
    {9,  9,  {{7, 's'}},                     'x'},
    {10, 10, {{7, 's'}},                     'x'},
    {11, 11, {},                             'x'},
    {12, 14, {{badline_test, 'W'}},          'x'},
    {15, 54, {{badline_test, 'c'}},          'x'},
};
// clang-format on

// The mark the table gives cycle c, or a blank when no row covers it.
template <std::size_t rows>
char table_mark(const cycle_rule (&table)[rows], int c, bool badline, int sprites) {
    for (const cycle_rule &rule : table) {
        if (c < rule.first || c > rule.last)
            continue;
        for (const bit_test &t : rule.tests)
            if (t.when == badline_test ? badline : enabled(sprites, t.when))
                return t.mark;
        return rule.otherwise;
    }
    return ' ';
}

int row_of_first_phase(char mark) {
    return mark == 'r' || mark == 'g' ? gfx : mark == 'i' ? idle : spr;
}

int row_of_second_phase(char mark) {
    return mark == 's' ? spr : mark == 'c' ? gfx : cpu;
}

} // namespace

// The rules against the 6569's tables as they read, over all 512 settings.
TEST(ClassifyLine, FollowsThe6569Tables) {
    for (bool badline : {false, true}) {
        for (int sprites = 0; sprites < 256; ++sprites) {
            const line l = run(badline, sprites);
            for (int c = 1; c <= 63; ++c) {
                const char first = table_mark(pal_first_phase, c, badline, sprites);
                const char second = table_mark(pal_second_phase, c, badline, sprites);
                const placed got_first = mark_at(l.timeline, 2 * c);
                const placed got_second = mark_at(l.timeline, 2 * c + 1);
                ASSERT_NE(' ', first) << c;
                ASSERT_NE(' ', second) << c;
                EXPECT_EQ(first, got_first.mark) << c << ' ' << sprites << ' ' << badline;
                EXPECT_EQ(row_of_first_phase(first), got_first.row) << c << ' ' << sprites;
                EXPECT_EQ(second, got_second.mark) << c << ' ' << sprites << ' ' << badline;
                EXPECT_EQ(row_of_second_phase(second), got_second.row) << c << ' ' << sprites;
            }
        }
    }
}

// The NTSC chips, for which there are no such tables: the 6569's accesses
// with the model's own pointer cycles and idle cycles. (The 6569 follows
// its tables, above.)
TEST(FirstPhase, FollowsTheFetchScheduleOnTheNtscChips) {
    for (int m = 1; m < model_count; ++m) {
        for (int badline = 0; badline <= 1; ++badline) {
            for (int sprites = 0; sprites < 256; ++sprites) {
                const line l = run(badline, sprites, false, id_of(m));
                for (int c = 1; c <= models[m].cycles; ++c) {
                    const placed want = fetch_access(m, c, sprites);
                    const placed got = mark_at(l.timeline, 2 * c);
                    ASSERT_NE(none, want.row) << "no access for cycle " << c << ' ' << m;
                    EXPECT_EQ(want.row, got.row) << c << ' ' << sprites << ' ' << m;
                    EXPECT_EQ(want.mark, got.mark) << c << ' ' << sprites << ' ' << m;
                }
            }
        }
    }
}

TEST(FirstPhase, WritesNothingOutsideItsSlots) {
    for (int m = 0; m < model_count; ++m) {
        static line_timeline t;
        cycle_tallies tallies;
        clear_timeline(t, tallies, model_id::vic_6567r8);
        const int last = slots_of(models[m].cycles) - 1;
        const settings all = {true, -1, false, id_of(m)};
        for (int slot : {-2, 0, 1, 3, last, last + 1, last + 3})
            classify_first_phase(slot, all, t);
        EXPECT_TRUE(all_blank(t, slots_of(max_line_cycles))) << m;
    }
}

TEST(SecondPhase, WritesAndCountsNothingOutsideItsSlots) {
    for (int m = 0; m < model_count; ++m) {
        static line_timeline t;
        cycle_tallies tallies;
        clear_timeline(t, tallies, model_id::vic_6567r8);
        const int last = slots_of(models[m].cycles) - 1;
        const settings all = {true, -1, false, id_of(m)};
        for (int slot : {-1, 0, 1, 2, last - 1, last + 1, last + 2})
            classify_second_phase(slot, all, t, tallies);
        EXPECT_TRUE(all_blank(t, slots_of(max_line_cycles))) << m;
        EXPECT_EQ(0, tallies.cnt_cpu + tallies.cnt_write + tallies.cnt_third + tallies.cnt_vic);
    }
}

namespace {

struct run_of_marks {
    char mark;
    int first, last;
};

// The phase-2 marks of cycles 1 to N, "x" where no run says otherwise.
std::string marks(std::initializer_list<run_of_marks> runs, int cycles = 63) {
    std::string m(cycles, 'x');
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

// The NTSC chips' lines, worked by hand from their fetch schedules.
TEST(SecondPhase, NtscLines) {
    struct ntsc_line {
        model_id model;
        int sprites, badline;
        std::string marks;
        int cpu, write, third, vic;
    };
    const int r8 = 65, r56a = 64;
    // clang-format off
    const ntsc_line table[] = {
        {model_id::vic_6567r8,   0xff, 1, marks({{'s', 1, 9}, {'W', 12, 14}, {'c', 15, 54}, {'W', 56, 57},
                                                 {'w', 58, 58}, {'s', 59, 65}}, r8),      3, 5, 1, 56},
        // sprite 3 wraps: its data in 65 and 1
        {model_id::vic_6567r8,   0x08, 0, marks({{'s', 1, 1}, {'W', 62, 63}, {'w', 64, 64},
                                                 {'s', 65, 65}}, r8),                     60, 2, 1, 2},
        {model_id::vic_6567r8,   0x10, 0, marks({{'W', 64, 65}, {'w', 1, 1}, {'s', 2, 3}}, r8),
                                                                                          60, 2, 1, 2},
        {model_id::vic_6567r56a, 0xff, 1, marks({{'s', 1, 10}, {'W', 12, 14}, {'c', 15, 54},
                                                 {'W', 56, 57}, {'w', 58, 58}, {'s', 59, 64}}, r56a),
                                                                                          2, 5, 1, 56},
        {model_id::vic_6567r56a, 0x08, 0, marks({{'s', 1, 2}, {'W', 62, 63}, {'w', 64, 64}}, r56a),
                                                                                          59, 2, 1, 2},
        {model_id::vic_6567r56a, 0,    0, marks({}, r56a),                                64, 0, 0, 0},
    };
    // clang-format on
    for (const ntsc_line &w : table) {
        const line l = run(w.badline, w.sprites, false, w.model);
        const int cycles = model_of(w.model).cycles;
        EXPECT_EQ(w.marks, phase_two_marks(l, cycles)) << w.sprites << ' ' << cycles;
        EXPECT_EQ(w.cpu, l.tallies.cnt_cpu) << w.sprites << ' ' << cycles;
        EXPECT_EQ(w.write, l.tallies.cnt_write) << w.sprites << ' ' << cycles;
        EXPECT_EQ(w.third, l.tallies.cnt_third) << w.sprites << ' ' << cycles;
        EXPECT_EQ(w.vic, l.tallies.cnt_vic) << w.sprites << ' ' << cycles;
    }
}

namespace {

// The second-phase rule as the sprite windows and the badline stretch state
// it, worked out from the fetch schedule rather than cycle by cycle.
char window_mark(const chip_model &m, int c, int badline, int sprites) {
    char best = 'x';
    for (int n = 0; n < sprite_count; ++n) {
        if (!enabled(sprites, n))
            continue;
        const int p = m.pointer_cycle[n];
        if (c == p || c == wrap(p + 1, m.cycles))
            return 's';
        if (c == wrap(p - 1, m.cycles))
            best = 'w';
        else if (best == 'x' && (c == wrap(p - 2, m.cycles) || c == wrap(p - 3, m.cycles)))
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

} // namespace

// For all 512 settings of each model: one mark per slot in the row it
// belongs to, the windows of the fetch schedule, and the counts they imply.
TEST(ClassifyLine, HoldsOverEverySetting) {
    for (int m = 0; m < model_count; ++m) {
        const int cycles = models[m].cycles, slots = slots_of(cycles);
        for (int badline = 0; badline <= 1; ++badline) {
            for (int sprites = 0; sprites < 256; ++sprites) {
                const line l = run(badline, sprites, false, id_of(m));
                for (int r = cpu; r <= idle; ++r) {
                    EXPECT_EQ(' ', row_chars(l.timeline, r)[0]);
                    EXPECT_EQ(' ', row_chars(l.timeline, r)[1]);
                }
                for (int slot = first_slot; slot < slots; ++slot) {
                    const placed got = mark_at(l.timeline, slot);
                    ASSERT_NE(none, got.row)
                        << slot << ' ' << sprites << ' ' << badline << ' ' << m;
                    if (slot % 2 == 0) {
                        EXPECT_NE(cpu, got.row);
                        continue;
                    }
                    const char want = window_mark(models[m], slot / 2, badline, sprites);
                    EXPECT_EQ(want, got.mark)
                        << slot / 2 << ' ' << sprites << ' ' << badline << ' ' << m;
                    EXPECT_EQ(row_of_second_phase(want), got.row);
                }
                const cycle_tallies &tallies = l.tallies;
                EXPECT_EQ(cycles, tallies.cnt_cpu + tallies.cnt_write + tallies.cnt_third +
                                      tallies.cnt_vic);
                EXPECT_EQ(0, tallies.cnt_blocked);

                // Pointer cycles two apart, so sprite n + 1's window begins on
                // the third write cycle of sprite n.
                int vic = 40 * badline, third = 0, write = 3 * badline;
                for (int n = 0; n < sprite_count; ++n) {
                    if (!enabled(sprites, n))
                        continue;
                    vic += 2;
                    if (n == 0 || !enabled(sprites, n - 1)) {
                        ++third;
                        write += n >= 2 && enabled(sprites, n - 2) ? 1 : 2;
                    }
                }
                EXPECT_EQ(vic, tallies.cnt_vic) << sprites << ' ' << badline << ' ' << m;
                EXPECT_EQ(third, tallies.cnt_third) << sprites << ' ' << badline << ' ' << m;
                EXPECT_EQ(write, tallies.cnt_write) << sprites << ' ' << badline << ' ' << m;
            }
        }
    }
}

namespace {

// BA as the fetch schedule and the badline's window give it: low in P - 3
// to P + 1 of each enabled sprite, around the line, and in 12 to 54 of a
// badline.
bool ba_low(const chip_model &m, int c, int badline, int sprites) {
    for (int n = 0; n < sprite_count; ++n)
        for (int d = -3; d <= 1; ++d)
            if (enabled(sprites, n) && wrap(m.pointer_cycle[n] + d, m.cycles) == c)
                return true;
    return badline && c >= 12 && c <= 54;
}

// Whether two enabled sprites' windows of BA meet or touch: BA then stays
// low longer than one window's five cycles.
bool windows_touch(const chip_model &m, int sprites) {
    for (int c = 1; c <= m.cycles; ++c) {
        int run = 0;
        while (run < 6 && ba_low(m, wrap(c - run, m.cycles), 0, sprites))
            ++run;
        if (run == 6)
            return true;
    }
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

TEST(Blocked, NtscLines) {
    // sprites 2 and 4 on the 6567R56A: the windows join over the end of the line
    const line l = run(0, 0x14, true, model_id::vic_6567r56a);
    EXPECT_EQ(marks(
                  {
                      {'*', 1,  2 },
                      {'s', 3,  4 },
                      {'W', 60, 61},
                      {'w', 62, 62},
                      {'s', 63, 64}
    },
                  64),
              phase_two_marks(l, 64));
    EXPECT_EQ(2, l.tallies.cnt_blocked);
    // a badline runs straight into sprite 0's window only where they touch:
    // on the 6567R8 cycle 55 lies between them
    const line r8 = run(1, 1, true, model_id::vic_6567r8);
    EXPECT_EQ(marks(
                  {
                      {'W', 12, 14},
                      {'c', 15, 54},
                      {'W', 56, 57},
                      {'w', 58, 58},
                      {'s', 59, 60}
    },
                  65),
              phase_two_marks(r8, 65));
    EXPECT_EQ(0, r8.tallies.cnt_blocked);
}

// For all 512 settings of each model: the blocked line is the line of the
// plain rules with "*" exactly where a write cycle follows three cycles of
// BA low.
TEST(Blocked, HoldsOverEverySetting) {
    for (int m = 0; m < model_count; ++m) {
        const chip_model &model = models[m];
        for (int badline = 0; badline <= 1; ++badline) {
            for (int sprites = 0; sprites < 256; ++sprites) {
                const line plain = run(badline, sprites, false, id_of(m));
                const line chip = run(badline, sprites, true, id_of(m));
                for (int slot = first_slot; slot < slots_of(model.cycles); ++slot) {
                    const placed was = mark_at(plain.timeline, slot);
                    const placed got = mark_at(chip.timeline, slot);
                    ASSERT_NE(none, got.row) << slot << ' ' << sprites << ' ' << badline;
                    const int c = slot / 2;
                    bool stopped = true;
                    for (int before = 1; before <= 3; ++before)
                        stopped = stopped &&
                                  ba_low(model, wrap(c - before, model.cycles), badline, sprites);
                    const bool write = slot % 2 == 1 && (was.mark == 'W' || was.mark == 'w');
                    EXPECT_EQ(write && stopped ? '*' : was.mark, got.mark)
                        << c << ' ' << sprites << ' ' << badline << ' ' << m;
                    EXPECT_EQ(was.row, got.row);
                }
                const cycle_tallies &p = plain.tallies, &t = chip.tallies;
                EXPECT_EQ(model.cycles,
                          t.cnt_cpu + t.cnt_write + t.cnt_third + t.cnt_vic + t.cnt_blocked);
                EXPECT_EQ(p.cnt_cpu, t.cnt_cpu);
                EXPECT_EQ(p.cnt_vic, t.cnt_vic);
                EXPECT_LE(t.cnt_write, p.cnt_write);
                EXPECT_LE(t.cnt_third, p.cnt_third);
                if (!badline && !windows_touch(model, sprites)) {
                    EXPECT_EQ(phase_two_marks(plain, model.cycles),
                              phase_two_marks(chip, model.cycles))
                        << sprites << ' ' << m;
                }
            }
        }
    }
}
