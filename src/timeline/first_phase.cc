#include "timeline/first_phase.h"

#include "timeline/marks.h"
#include "timeline/rule.h"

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

constexpr int pal_rule_count = sizeof first_phase_rules / sizeof first_phase_rules[0];

// The same rule for any model, from its fetch schedule: the pointer fetch in
// each pointer cycle, the middle data access (or an idle access) in the
// cycle after it, the fixed refresh and "g" runs, and idle accesses in the
// cycles left over.
constexpr derived_rules derive_first_phase(const chip_model &m) {
    derived_rules d{{}, m.cycles, true};
    for (int c = 1; c <= m.cycles; ++c) {
        cycle_rule &rule = d.rules[c - 1];
        rule.first_cycle = rule.last_cycle = c;
        rule.otherwise = 'i';
        if (c >= refresh_first && c <= refresh_last)
            rule.otherwise = 'r';
        if (c >= g_first && c <= g_last)
            rule.otherwise = 'g';
        for (int n = 0; n < sprite_count; ++n) {
            if (c == m.pointer_cycle[n])
                rule.otherwise = static_cast<char>('0' + n);
            if (c == around(m.pointer_cycle[n] + 1, m.cycles))
                add_test(d, rule, sprite(n), 's');
        }
    }
    return d;
}

constexpr bool listed_idle(const chip_model &m, int c) {
    for (int i = 0; i < m.idle_count; ++i)
        if (m.idle_cycles[i] == c)
            return true;
    return false;
}

// The idle cycles that the derivation leaves over are the model's own.
constexpr bool idles_as_listed(const chip_model &m, const derived_rules &d) {
    int idle = 0;
    for (int c = 1; c <= m.cycles; ++c) {
        const cycle_rule &rule = d.rules[c - 1];
        if (rule.otherwise != 'i' || rule.tests[0].when != 0)
            continue;
        if (!listed_idle(m, c))
            return false;
        ++idle;
    }
    return idle == m.idle_count;
}

constexpr auto derived = per_model<derived_rules>(derive_first_phase);

constexpr bool idles_all_listed() {
    for (int m = 0; m < model_count; ++m)
        if (!idles_as_listed(models[m], derived[m]))
            return false;
    return true;
}

} // namespace

// The 6569's table is the one above, as it reads; the NTSC chips' are
// derived, and the derivation must give the 6569's table too.
constexpr phase_tables first_phase_tables =
    compile_models(first_phase_rules, pal_rule_count, derived);

static_assert(tables_hold(first_phase_rules, pal_rule_count, derived, first_phase_tables) &&
                  idles_all_listed(),
              "a model's first-phase table does not follow its fetch schedule");

void classify_first_phase(int slot, const settings &s, line_timeline &timeline) {
    if (slot % 2 != 0 || slot < first_slot || slot > last_slot(s.model))
        return;
    const compiled_table &table = first_phase_tables.model[static_cast<int>(s.model)];
    apply_first_phase(table.cycle[slot / 2], conditions_of(s), slot, timeline);
}
