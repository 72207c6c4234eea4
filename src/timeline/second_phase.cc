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

constexpr int pal_rule_count = sizeof second_phase_rules / sizeof second_phase_rules[0];

// The same rule for any model, from its fetch schedule, counted around the
// line: "s" in P and P + 1 of an enabled sprite, else "w" in P - 1, else "W"
// in P - 3 and P - 2; then the badline's "c" and "W"; else "x".
constexpr derived_rules derive_second_phase(const chip_model &m) {
    derived_rules d{{}, m.cycles, true};
    struct take {
        int from, to; // cycles relative to the pointer cycle
        char mark;
    };
    constexpr take window[] = {
        {0,  1,  's'},
        {-1, -1, 'w'},
        {-3, -2, 'W'}
    };
    for (int c = 1; c <= m.cycles; ++c) {
        cycle_rule &rule = d.rules[c - 1];
        rule.first_cycle = rule.last_cycle = c;
        rule.otherwise = 'x';
        for (const take &t : window)
            for (int n = 0; n < sprite_count; ++n)
                for (int k = t.from; k <= t.to; ++k)
                    if (c == around(m.pointer_cycle[n] + k, m.cycles))
                        add_test(d, rule, sprite(n), t.mark);
        if (c >= badline_c_first && c <= badline_ba_last)
            add_test(d, rule, on_badline, 'c');
        else if (c >= badline_ba_first && c < badline_c_first)
            add_test(d, rule, on_badline, 'W');
    }
    return d;
}

constexpr auto derived = per_model<derived_rules>(derive_second_phase);

} // namespace

// The 6569's table is the one above, as it reads; the NTSC chips' are
// derived, and the derivation must give the 6569's table too.
constexpr phase_tables second_phase_tables =
    compile_models(second_phase_rules, pal_rule_count, derived);

static_assert(tables_hold(second_phase_rules, pal_rule_count, derived, second_phase_tables),
              "a model's second-phase table does not follow its fetch schedule");

void classify_second_phase(int slot, const settings &s, line_timeline &timeline,
                           cycle_tallies &tallies) {
    if (slot % 2 != 1 || slot < first_slot || slot > last_slot(s.model))
        return;
    const compiled_table &table = second_phase_tables.model[static_cast<int>(s.model)];
    apply_second_phase(table.cycle[slot / 2], conditions_of(s), slot, timeline, tallies);
}
