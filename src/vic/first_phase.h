// The first-phase rule: which VIC access the first half of each cycle shows.
#pragma once

#include "vic/timeline.h"

// The mark of phase 1 of cycle c, 1 to N: a sprite's pointer fetch in its
// pointer cycle, enabled or not; in the cycle after it the sprite's middle
// data access "s", or an idle access "i" when the sprite is disabled;
// refresh "r" in 11 to 15, "g" in 16 to 55, and idle accesses in the cycles
// left over. Reads only the sprites and the model.
char first_phase_mark(const settings &s, int c);

// For an even slot of cycles 1 to N writes its mark into buf_spr, buf_gfx
// or buf_idle; any other slot is left alone.
void classify_first_phase(int slot, const settings &s, line_timeline &timeline);
