// The inventory of marks: the row each mark is written into and the tally it
// raises when it stands in phase 2.
#pragma once

#include "timeline/timeline.h"

// Writes the mark at the slot's position of the mark's own row.
void put_mark(line_timeline &timeline, int slot, char mark);

// For a second-phase mark: writes it as put_mark does and raises the tally
// that belongs to it.
void put_counted_mark(line_timeline &timeline, cycle_tallies &tallies, int slot, char mark);
