// The inventory of marks: the row each mark is written into and the tally it
// raises when it stands in phase 2.
#pragma once

#include "timeline/timeline.h"

// Writes the mark at the slot's position of the mark's own row.
void put_mark(line_timeline &timeline, int slot, char mark);

// Raises the tally that belongs to a second-phase mark.
void count_mark(cycle_tallies &tallies, char mark);
