// The first-phase rules: which VIC access the first half of each cycle shows.
#pragma once

#include "timeline/rule.h"
#include "timeline/timeline.h"

// Each model's first-phase table, compiled from its fetch schedule.
extern const phase_tables first_phase_tables;

// Writes the mark that a cycle's rule gives under the conditions at the
// slot, phase 1 of that cycle.
inline void apply_first_phase(const compiled_rule &rule, condition_bits conditions, int slot,
                              line_timeline &timeline) {
    put_mark(timeline, slot, decide(rule, conditions));
}

// For an even slot of cycles 1 to N writes one mark into buf_spr, buf_gfx
// or buf_idle; any other slot is left alone. Reads only sprites and the model.
void classify_first_phase(int slot, const settings &s, line_timeline &timeline);
