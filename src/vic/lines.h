// BA over the lines a code runs on: the charted line, then lines like it
// that are no badlines.
#pragma once

#include "vic/timeline.h"

// The most cycles of BA high that lines_of counts from a cycle on.
constexpr int high_counted = 8;

// BA in each cycle of the lines the code runs on: line 0 is the charted
// line; every later line has the same sprites and model and is no badline,
// as a badline is followed by lines that are not.
struct code_lines {
    int cycles;
    bool ba_low[2][max_line_cycles + 1]; // line 0, then every later line
    // How long a read waits from each cycle: the cycles until BA is high,
    // counted on into the lines after.
    int wait[2][max_line_cycles + 1];
    // The cycles from each on in which BA stays high, counted on into the
    // lines after; at most high_counted, as no instruction needs to know more.
    int high[2][max_line_cycles + 1];
    // From each cycle, 1 to N + 1, the first at which BA is low or, where
    // none is, N + 1: until then reads need not look at BA.
    int next_low[2][max_line_cycles + 2];
};

code_lines lines_of(const settings &s);

struct machine_cycle {
    long long line;
    int cycle; // 1 to N
};

// The totals of a trace or a run: its cycles, those its reads waited for
// BA, and where the next instruction would start.
struct run_totals {
    long long cycles;
    long long lost;
    machine_cycle next;
};

// The cycle counted on from cycle 0 of line 0, for lines of n cycles.
inline long long position(const machine_cycle &at, int n) {
    return at.line * n + at.cycle;
}
