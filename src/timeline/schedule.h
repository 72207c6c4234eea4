// The sprite fetch schedule: the cycle in which the VIC fetches each
// sprite's pointer, enabled or not.
#pragma once

constexpr int sprite_count = 8;

// A sprite's three data accesses follow its pointer fetch: phase 2 of the
// pointer cycle and both phases of the next cycle.
constexpr int pointer_cycle[sprite_count] = {58, 60, 62, 1, 3, 5, 7, 9};

// A badline's "c" accesses take phase 2 of cycles 15 to 54; the VIC asks for
// the bus (BA low) three cycles before the first of them.
constexpr int badline_ba_first = 12;
constexpr int badline_ba_last = 54;
