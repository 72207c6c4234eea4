// The second-phase rules: whether the CPU or the VIC has the second half of
// each cycle, and the tally of who had it.
#pragma once

#include "timeline/rule.h"
#include "timeline/timeline.h"

// Each model's second-phase table, compiled from its fetch schedule.
extern const phase_tables second_phase_tables;

// Writes the mark that a cycle's rule gives under the conditions at the
// slot, phase 2 of that cycle, and raises the mark's tally.
inline void apply_second_phase(const compiled_rule &rule, condition_bits conditions, int slot,
                               line_timeline &timeline, cycle_tallies &tallies) {
    put_counted_mark(timeline, tallies, slot, decide(rule, conditions));
}

// For an odd slot of cycles 1 to N writes one mark into buf_cpu, buf_spr or
// buf_gfx and raises that mark's tally; any other slot is left alone.
void classify_second_phase(int slot, const settings &s, line_timeline &timeline,
                           cycle_tallies &tallies);
