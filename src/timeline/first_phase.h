// The first-phase rules: which VIC access the first half of each cycle shows.
#pragma once

#include "timeline/timeline.h"

// For an even slot of cycles 1 to N writes one mark into buf_spr, buf_gfx
// or buf_idle; any other slot is left alone. Reads only sprites and the model.
void classify_first_phase(int slot, const settings &s, line_timeline &timeline);
