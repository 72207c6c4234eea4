// The bus model of one raster line: its settings, the four rows of marks, the
// tallies of second-phase cycles and the pass that fills them.
#pragma once

#include <cstdint>

#include "vic/model.h"

// What the user asks about: a badline or not, which sprites are enabled,
// whether to show what BA blocks, and which chip.
struct settings {
    bool badline = false;
    std::int32_t sprites = 0; // laid out like $d015: bit n enables sprite n
    bool blocked = false;     // also mark the write cycles in which BA keeps the CPU stopped
    model_id model = model_id::vic_6569;
};

constexpr bool sprite_enabled(const settings &s, int n) {
    return (s.sprites >> n) & 1;
}

// A slot is one half-cycle: slot 2c is phase 1 of cycle c, slot 2c + 1 its
// phase 2. The line is cycles 1 to N, N = 63 on the 6569; cycle 0 is the
// previous line's cycle N and stays blank.
constexpr int first_slot = 2;

constexpr int slots_of(int cycles) {
    return 2 * (cycles + 1);
}

// Each row holds one character per slot, 2N + 2 of them, in storage of 256;
// nothing behind the line's last slot is ever written, so a row read from
// any slot is a text that ends after the line.
constexpr int row_size = 256;
static_assert(slots_of(max_line_cycles) < row_size, "the longest line must fit a row");

struct line_timeline {
    char buf_cpu[row_size];
    char buf_gfx[row_size];
    char buf_spr[row_size];
    char buf_idle[row_size];
};

// The line's account of its second-phase cycles.
struct cycle_tallies {
    std::int32_t cnt_cpu = 0;     // regular CPU cycles, "x"
    std::int32_t cnt_write = 0;   // CPU write cycles, "W"
    std::int32_t cnt_third = 0;   // third write cycles, "w"
    std::int32_t cnt_vic = 0;     // VIC accesses, "s" or "c"
    std::int32_t cnt_blocked = 0; // write cycles the CPU cannot use, "*"
};

// A mark that no row holds is a fault of the tool's own rules: it says so
// and stops, in every build.
[[noreturn]] void no_row_for(char mark);

// Writes a mark at the slot of the row it belongs to: "x", "W", "w" and "*"
// in buf_cpu, "r", "g" and "c" in buf_gfx, the pointer digits and "s" in
// buf_spr, "i" in buf_idle. Inline, as each slot of a pass comes here.
inline void put_mark(line_timeline &timeline, int slot, char mark) {
    switch (mark) {
    case 'x':
    case 'W':
    case 'w':
    case '*':
        timeline.buf_cpu[slot] = mark;
        break;
    case 'r':
    case 'g':
    case 'c':
        timeline.buf_gfx[slot] = mark;
        break;
    case 'i':
        timeline.buf_idle[slot] = mark;
        break;
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case 's':
        timeline.buf_spr[slot] = mark;
        break;
    default:
        no_row_for(mark);
    }
}

// Raises the tally that a second-phase mark belongs to.
inline void count_mark(cycle_tallies &tallies, char mark) {
    switch (mark) {
    case 'x':
        ++tallies.cnt_cpu;
        break;
    case 'W':
        ++tallies.cnt_write;
        break;
    case 'w':
        ++tallies.cnt_third;
        break;
    case '*':
        ++tallies.cnt_blocked;
        break;
    case 's':
    case 'c':
        ++tallies.cnt_vic;
        break;
    default:
        no_row_for(mark);
    }
}

// Blanks slots 0 to 2N + 1 of every row (0 to 127 on the 6569) and zeroes
// the tallies.
void clear_timeline(line_timeline &timeline, cycle_tallies &tallies,
                    model_id model = model_id::vic_6569);

// Hands each slot of cycles 1 to N, in ascending order, to its phase's rule.
void classify_line(const settings &s, line_timeline &timeline, cycle_tallies &tallies);

// The whole model of one line: cleared, then classified.
void model_line(const settings &s, line_timeline &timeline, cycle_tallies &tallies);
