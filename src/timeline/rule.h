// The shape shared by both phase rules: a table of cycle ranges, each with
// its tests in order and the mark that applies when no test holds.
#pragma once

#include <cstdint>

#include "timeline/marks.h"
#include "timeline/timeline.h"

// The conditions a test can ask for, one bit each: bit n is sprite n
// enabled, bit 8 the badline.
using condition_bits = std::uint32_t;

constexpr condition_bits sprite(int n) {
    return condition_bits{1} << n;
}

constexpr condition_bits on_badline = condition_bits{1} << 8;

// Only bits 0 to 7 of the mask take part in the model.
inline condition_bits conditions_of(const settings &s) {
    return (static_cast<condition_bits>(s.sprites) & 0xffu) | (s.badline ? on_badline : 0u);
}

struct bit_test {
    condition_bits when; // 0 marks an unused test, which never holds
    char mark;
};

constexpr int max_tests = 3;

struct cycle_rule {
    int first_cycle;
    int last_cycle;
    bit_test tests[max_tests];
    char otherwise;
};

// A rule as the pass applies it, compiled from a table row when the program
// is built: the tests' conditions and, for each test and last for the
// fallback, the inventory entry of the mark it gives. With the marks looked
// up once and for all, a slot costs one lookup and its tests.
struct compiled_rule {
    condition_bits when[max_tests]; // 0 marks an unused test, which never holds
    unsigned char entry[max_tests + 1];
};

// A model's table for one phase, compiled: the rule of each cycle, indexed
// by cycle, 1 to N; entry 0 is unused.
struct compiled_table {
    compiled_rule cycle[max_line_cycles + 1];
};

constexpr compiled_table compile(const cycle_rule *rules, int count) {
    compiled_table table{};
    for (int r = 0; r < count; ++r) {
        for (int c = rules[r].first_cycle; c <= rules[r].last_cycle; ++c) {
            compiled_rule &rule = table.cycle[c];
            for (int t = 0; t < max_tests; ++t) {
                rule.when[t] = rules[r].tests[t].when;
                rule.entry[t] = rule.when[t] ? entry_of(rules[r].tests[t].mark) : 0;
            }
            rule.entry[max_tests] = entry_of(rules[r].otherwise);
        }
    }
    return table;
}

// The first test that holds decides the mark; the unused tests come last.
inline const mark_entry &decide(const compiled_rule &rule, condition_bits conditions) {
    for (int t = 0; t < max_tests && rule.when[t] != 0; ++t)
        if (rule.when[t] & conditions)
            return inventory[rule.entry[t]];
    return inventory[rule.entry[max_tests]];
}

// True when the rows cover each of cycles 1 to N exactly once, in any order.
constexpr bool covers_line_once(const cycle_rule *rules, int count, int cycles) {
    int times[max_line_cycles + 1] = {};
    for (int r = 0; r < count; ++r) {
        if (rules[r].first_cycle < 1 || rules[r].last_cycle > cycles)
            return false;
        for (int c = rules[r].first_cycle; c <= rules[r].last_cycle; ++c)
            ++times[c];
    }
    for (int c = 1; c <= cycles; ++c)
        if (times[c] != 1)
            return false;
    return true;
}

// True when every mark the rows can give is one of the inventory's.
constexpr bool uses_known_marks(const cycle_rule *rules, int count) {
    for (int r = 0; r < count; ++r) {
        if (!is_mark(rules[r].otherwise))
            return false;
        for (const bit_test &test : rules[r].tests)
            // cppcheck-suppress useStlAlgorithm ; C++17's algorithms are not constexpr
            if (test.when != 0 && !is_mark(test.mark))
                return false;
    }
    return true;
}

// A table derived from a model's fetch schedule: one rule for each cycle,
// in cycle order.
struct derived_rules {
    cycle_rule rules[max_line_cycles];
    int count;
    bool fits; // false when a cycle needed more tests than a rule holds
};

// Each model's derived table, in the order of the models.
using model_derivations = std::array<derived_rules, model_count>;

constexpr void add_test(derived_rules &d, cycle_rule &rule, condition_bits when, char mark) {
    for (bit_test &test : rule.tests) {
        // cppcheck-suppress useStlAlgorithm ; C++17's algorithms are not constexpr
        if (test.when == 0) {
            test = {when, mark};
            return;
        }
    }
    d.fits = false;
}

// True when the two compiled tables give each cycle of the line the same
// tests in the same order and the same marks.
constexpr bool same_rules(const compiled_table &a, const compiled_table &b, int cycles) {
    for (int c = 1; c <= cycles; ++c) {
        for (int t = 0; t < max_tests; ++t)
            if (a.cycle[c].when[t] != b.cycle[c].when[t])
                return false;
        for (int e = 0; e <= max_tests; ++e)
            if (a.cycle[c].entry[e] != b.cycle[c].entry[e])
                return false;
    }
    return true;
}

// A phase's compiled tables of every model, indexed by model.
struct phase_tables {
    compiled_table model[model_count];
};

// The 6569's table from its hand-written rows, the other models' from their
// derivations.
constexpr phase_tables compile_models(const cycle_rule *pal, int pal_count,
                                      const model_derivations &derived) {
    phase_tables tables{};
    tables.model[0] = compile(pal, pal_count);
    for (int m = 1; m < model_count; ++m)
        tables.model[m] = compile(derived[m].rules, derived[m].count);
    return tables;
}

// True when each model's rows fitted their rules, give only the inventory's
// marks and cover each cycle of the line once, and when the derivation for
// the 6569 gives its hand-written table.
constexpr bool tables_hold(const cycle_rule *pal, int pal_count, const model_derivations &derived,
                           const phase_tables &tables) {
    for (int m = 0; m < model_count; ++m) {
        const cycle_rule *rules = m == 0 ? pal : derived[m].rules;
        const int count = m == 0 ? pal_count : derived[m].count;
        if (!derived[m].fits || !uses_known_marks(rules, count) ||
            !covers_line_once(rules, count, models[m].cycles))
            return false;
    }
    return same_rules(tables.model[0], compile(derived[0].rules, derived[0].count),
                      models[0].cycles);
}
