// The bus model of one raster line: its settings, the four rows of marks, the
// tallies of second-phase cycles and the pass that fills them.
#pragma once

#include <cstdint>

#include "timeline/model.h"

// What the user asks about: a badline or not, which sprites are enabled,
// whether to show what BA blocks, and which chip.
struct settings {
    int badline;          // 1 when the line is a badline
    std::int32_t sprites; // laid out like $d015: bit n enables sprite n
    bool blocked = false; // also mark the write cycles in which BA keeps the CPU stopped
    model_id model = model_id::vic_6569;
};

// A slot is one half-cycle: slot 2c is phase 1 of cycle c, slot 2c + 1 its
// phase 2. The line is cycles 1 to N, N = 63 on the 6569; cycle 0 is the
// previous line's cycle N and stays blank.
constexpr int first_slot = 2;

// The last slot of the model's line: phase 2 of cycle N.
constexpr int last_slot(model_id model) {
    return slots_of(model_of(model).cycles) - 1;
}

// Each row holds one character per slot, 2N + 2 of them, in storage of 256;
// nothing behind the line's last slot is ever written.
constexpr int row_size = 256;
static_assert(slots_of(max_line_cycles) <= row_size, "the longest line must fit a row");

struct line_timeline {
    char buf_cpu[row_size];
    char buf_gfx[row_size];
    char buf_spr[row_size];
    char buf_idle[row_size];
};

// The line's account of its 63 second-phase cycles.
struct cycle_tallies {
    std::int32_t cnt_cpu;         // regular CPU cycles, "x"
    std::int32_t cnt_write;       // CPU write cycles, "W"
    std::int32_t cnt_third;       // third write cycles, "w"
    std::int32_t cnt_vic;         // VIC accesses, "s" or "c"
    std::int32_t cnt_blocked = 0; // write cycles the CPU cannot use, "*"
};

// Blanks slots 0 to 2N + 1 of every row (0 to 127 on the 6569) and zeroes
// the tallies.
void clear_timeline(line_timeline &timeline, cycle_tallies &tallies,
                    model_id model = model_id::vic_6569);

// Fills every slot of cycles 1 to N and counts the second-phase marks.
void classify_line(const settings &s, line_timeline &timeline, cycle_tallies &tallies);

// The whole model of one line: cleared, classified and, when the settings
// ask for it, the blocked cycles marked.
void model_line(const settings &s, line_timeline &timeline, cycle_tallies &tallies);
