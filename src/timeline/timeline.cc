#include "timeline/timeline.h"

#include <cstring>

#include "timeline/blocked.h"
#include "timeline/first_phase.h"
#include "timeline/second_phase.h"

namespace {

struct blank_slots {
    char space[slots_of(max_line_cycles)];
};

constexpr blank_slots make_blank() {
    blank_slots b{};
    for (char &c : b.space)
        // cppcheck-suppress useStlAlgorithm ; C++17's algorithms are not constexpr
        c = ' ';
    return b;
}

// The rows are blanked by copying this rather than by memset, which GCC
// turns into a string instruction that steps once per byte; a table blanks
// 512 lines.
constexpr blank_slots blank = make_blank();

} // namespace

void clear_timeline(line_timeline &timeline, cycle_tallies &tallies, model_id model) {
    const std::size_t slots = slots_of(model_of(model).cycles);
    std::memcpy(timeline.buf_cpu, blank.space, slots);
    std::memcpy(timeline.buf_gfx, blank.space, slots);
    std::memcpy(timeline.buf_spr, blank.space, slots);
    std::memcpy(timeline.buf_idle, blank.space, slots);
    tallies = cycle_tallies{0, 0, 0, 0, 0};
}

// Slot by slot in ascending order: phase 1 of each cycle, then its phase 2,
// each through its phase's rule for the cycle, as classify_first_phase and
// classify_second_phase apply them to one slot. The pass looks the model's
// tables and the conditions up once for the line rather than once a slot,
// which halves its cost. Cycle 0 stays blank: it is the previous line's last
// cycle, which the report shows again in its wrap column.
void classify_line(const settings &s, line_timeline &timeline, cycle_tallies &tallies) {
    const int m = static_cast<int>(s.model);
    const compiled_rule *first = first_phase_tables.model[m].cycle;
    const compiled_rule *second = second_phase_tables.model[m].cycle;
    const condition_bits conditions = conditions_of(s);
    const int cycles = model_of(s.model).cycles;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        apply_first_phase(first[cycle], conditions, 2 * cycle, timeline);
        apply_second_phase(second[cycle], conditions, 2 * cycle + 1, timeline, tallies);
    }
}

void model_line(const settings &s, line_timeline &timeline, cycle_tallies &tallies) {
    clear_timeline(timeline, tallies, s.model);
    classify_line(s, timeline, tallies);
    if (s.blocked)
        mark_blocked_cycles(s, timeline, tallies);
}
