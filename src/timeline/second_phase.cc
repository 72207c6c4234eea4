#include "timeline/second_phase.h"

#include "timeline/marks.h"
#include "timeline/rule.h"

namespace {

// Phase 2 belongs to the CPU unless the VIC takes it: for the first and third
// data access of an enabled sprite, and for the "c" accesses of a badline.
// In the three cycles before a take-over the CPU can only complete writes;
// before a sprite the last of them is the third write cycle.
//
// Where sprite windows overlap, a data access wins over a third write cycle
// and that over a write cycle. The sprite that can give "s" in a cycle has a
// lower number than the one that can give "w", and that one a lower number
// than the one that can give "W", so each row tests in ascending sprite order.
constexpr cycle_rule second_phase_rules[] = {
    {55, 55, {{sprite(0), 'W'}},                                     'x'},
    {56, 56, {{sprite(0), 'W'}},                                     'x'},
    {57, 57, {{sprite(0), 'w'}, {sprite(1), 'W'}},                   'x'},
    {58, 58, {{sprite(0), 's'}, {sprite(1), 'W'}},                   'x'},
    {59, 59, {{sprite(0), 's'}, {sprite(1), 'w'}, {sprite(2), 'W'}}, 'x'},
    {60, 60, {{sprite(1), 's'}, {sprite(2), 'W'}},                   'x'},
    {61, 61, {{sprite(1), 's'}, {sprite(2), 'w'}, {sprite(3), 'W'}}, 'x'},
    {62, 62, {{sprite(2), 's'}, {sprite(3), 'W'}},                   'x'},
    {63, 63, {{sprite(2), 's'}, {sprite(3), 'w'}, {sprite(4), 'W'}}, 'x'},
    {1,  1,  {{sprite(3), 's'}, {sprite(4), 'W'}},                   'x'},
    {2,  2,  {{sprite(3), 's'}, {sprite(4), 'w'}, {sprite(5), 'W'}}, 'x'},
    {3,  3,  {{sprite(4), 's'}, {sprite(5), 'W'}},                   'x'},
    {4,  4,  {{sprite(4), 's'}, {sprite(5), 'w'}, {sprite(6), 'W'}}, 'x'},
    {5,  5,  {{sprite(5), 's'}, {sprite(6), 'W'}},                   'x'},
    {6,  6,  {{sprite(5), 's'}, {sprite(6), 'w'}, {sprite(7), 'W'}}, 'x'},
    {7,  7,  {{sprite(6), 's'}, {sprite(7), 'W'}},                   'x'},
    {8,  8,  {{sprite(6), 's'}, {sprite(7), 'w'}},                   'x'},
    {9,  9,  {{sprite(7), 's'}},                                     'x'},
    {10, 10, {{sprite(7), 's'}},                                     'x'},
    {11, 11, {},                                                     'x'},
    {12, 14, {{on_badline, 'W'}},                                    'x'},
    {15, 54, {{on_badline, 'c'}},                                    'x'},
};

static_assert(uses_known_marks(second_phase_rules), "a mark the inventory does not know");
static_assert(covers_line_once(second_phase_rules), "every cycle needs exactly one rule");

constexpr cycle_index rule_of_cycle = index_by_cycle(second_phase_rules);

} // namespace

void classify_second_phase(int slot, const settings &s, line_timeline &timeline,
                           cycle_tallies &tallies) {
    if (slot % 2 != 1 || slot < first_slot || slot > last_slot)
        return;
    const cycle_rule &rule = second_phase_rules[rule_of_cycle.row[slot / 2]];
    put_counted_mark(timeline, tallies, slot, decide(rule, conditions_of(s)));
}
