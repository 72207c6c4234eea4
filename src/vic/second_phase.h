// The second-phase rule: whether the CPU or the VIC has the second half of
// each cycle, and the tally of who had it.
#pragma once

#include "vic/timeline.h"

// The mark of phase 2 of cycle c, 1 to N. In an enabled sprite's window,
// P - 3 to P + 1, the marks are "W", "W", "w", "s", "s"; where windows
// overlap, the mark later in its window wins, so a data access beats a
// third write cycle and that a write cycle. Outside them, a badline gives
// "W" in 12 to 14 and "c" in 15 to 54; the rest is "x". With blocked, a "W"
// or "w" after three cycles of BA low is "*": a CPU stopped on a read stays
// stopped, so only the first three cycles of a stretch serve writes. The
// line before has the same settings.
char second_phase_mark(const settings &s, int c);

// For an odd slot of cycles 1 to N writes its mark into buf_cpu, buf_spr or
// buf_gfx and raises that mark's tally; any other slot is left alone.
void classify_second_phase(int slot, const settings &s, line_timeline &timeline,
                           cycle_tallies &tallies);

// The tallies a pass over the line counts, without its rows.
cycle_tallies tally_line(const settings &s);
