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

// The first test that holds decides the mark; the unused tests come last.
inline char decide(const cycle_rule &rule, condition_bits conditions) {
    for (const bit_test &test : rule.tests) {
        if (test.when == 0)
            break;
        if (test.when & conditions)
            return test.mark;
    }
    return rule.otherwise;
}

// Which table row governs each cycle, worked out when the program is built
// so that a slot costs one lookup and not a search of the table. Indexed by
// cycle, 1 to 63; entry 0 is unused.
struct cycle_index {
    unsigned char row[line_cycles + 1];
};

template <int N> constexpr cycle_index index_by_cycle(const cycle_rule (&rules)[N]) {
    cycle_index index{};
    for (int r = 0; r < N; ++r)
        for (int c = rules[r].first_cycle; c <= rules[r].last_cycle; ++c)
            index.row[c] = static_cast<unsigned char>(r);
    return index;
}

// True when the rows cover each of cycles 1 to 63 exactly once, in any order.
template <int N> constexpr bool covers_line_once(const cycle_rule (&rules)[N]) {
    int times[line_cycles + 1] = {};
    for (const cycle_rule &rule : rules) {
        if (rule.first_cycle < 1 || rule.last_cycle > line_cycles)
            return false;
        for (int c = rule.first_cycle; c <= rule.last_cycle; ++c)
            ++times[c];
    }
    for (int c = 1; c <= line_cycles; ++c)
        if (times[c] != 1)
            return false;
    return true;
}

// True when every mark the rows can give is one of the inventory's.
template <int N> constexpr bool uses_known_marks(const cycle_rule (&rules)[N]) {
    for (const cycle_rule &rule : rules) {
        if (!is_mark(rule.otherwise))
            return false;
        for (const bit_test &test : rule.tests)
            if (test.when != 0 && !is_mark(test.mark))
                return false;
    }
    return true;
}
