// The second-phase rules: whether the CPU or the VIC has the second half of
// each cycle, and the tally of who had it.
#pragma once

#include "timeline/timeline.h"

// For an odd slot of cycles 1 to N writes one mark into buf_cpu, buf_spr or
// buf_gfx and raises that mark's tally; any other slot is left alone.
void classify_second_phase(int slot, const settings &s, line_timeline &timeline,
                           cycle_tallies &tallies);
