// The chip's view of the CPU's write cycles: BA, the VIC's request for the
// bus, stays low over a whole stretch of sprite windows, and a CPU that has
// stopped on a read stays stopped until BA goes high again.
#pragma once

#include "timeline/timeline.h"

// Run after the pass. BA is low in the cycles P - 3 to P + 1 around the
// pointer cycle P of each enabled sprite, counted around the line, and in
// cycles 12 to 54 of a badline, on every model. A phase-2 "W" or "w" whose three cycles
// before it all had BA low becomes "*": only the first three cycles of a
// stretch can serve writes. Its tally moves to cnt_blocked.
void mark_blocked_cycles(const settings &s, line_timeline &timeline, cycle_tallies &tallies);
