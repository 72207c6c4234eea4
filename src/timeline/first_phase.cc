#include "timeline/first_phase.h"

#include "timeline/marks.h"
#include "timeline/rule.h"
#include "timeline/schedule.h"

namespace {

// Phase 1 of each cycle belongs to the VIC. A sprite's pointer is fetched
// whether it is enabled or not; its middle data access is an idle access
// when it is not.
constexpr cycle_rule first_phase_rules[] = {
    {1,  1,  {},                 '3'}, // pointer fetch, sprite 3
    {2,  2,  {{sprite(3), 's'}}, 'i'}, // middle data access, sprite 3
    {3,  3,  {},                 '4'},
    {4,  4,  {{sprite(4), 's'}}, 'i'},
    {5,  5,  {},                 '5'},
    {6,  6,  {{sprite(5), 's'}}, 'i'},
    {7,  7,  {},                 '6'},
    {8,  8,  {{sprite(6), 's'}}, 'i'},
    {9,  9,  {},                 '7'},
    {10, 10, {{sprite(7), 's'}}, 'i'},
    {11, 15, {},                 'r'}, // refresh
    {16, 55, {},                 'g'}, // "g" accesses
    {56, 57, {},                 'i'}, // idle
    {58, 58, {},                 '0'},
    {59, 59, {{sprite(0), 's'}}, 'i'},
    {60, 60, {},                 '1'},
    {61, 61, {{sprite(1), 's'}}, 'i'},
    {62, 62, {},                 '2'},
    {63, 63, {{sprite(2), 's'}}, 'i'},
};

static_assert(uses_known_marks(first_phase_rules), "a mark the inventory does not know");
static_assert(covers_line_once(first_phase_rules), "every cycle needs exactly one rule");

constexpr bool follows_fetch_schedule() {
    constexpr cycle_index index = index_by_cycle(first_phase_rules);
    for (int n = 0; n < sprite_count; ++n) {
        const cycle_rule &fetch = first_phase_rules[index.row[pointer_cycle[n]]];
        const cycle_rule &middle = first_phase_rules[index.row[pointer_cycle[n] + 1]];
        if (fetch.otherwise != '0' + n || middle.tests[0].when != sprite(n))
            return false;
    }
    return true;
}

static_assert(follows_fetch_schedule(), "pointer fetches must match the fetch schedule");

constexpr cycle_index rule_of_cycle = index_by_cycle(first_phase_rules);

} // namespace

void classify_first_phase(int slot, const settings &s, line_timeline &timeline) {
    if (slot % 2 != 0 || slot < first_slot || slot > last_slot)
        return;
    const cycle_rule &rule = first_phase_rules[rule_of_cycle.row[slot / 2]];
    put_mark(timeline, slot, decide(rule, conditions_of(s)));
}
