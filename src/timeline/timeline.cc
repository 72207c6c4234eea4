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

// Slot by slot in ascending order: phase 1 of each cycle, then its phase 2.
// Cycle 0 stays blank: it is the previous line's last cycle, which the
// report shows again in its wrap column.
// The rules read the settings a copy of which is local here: a mark written
// into a row could otherwise be the caller's settings, as far as the
// compiler knows, and they would be read again for every slot.
void classify_line(const settings &s, line_timeline &timeline, cycle_tallies &tallies) {
    const settings line = s;
    const int cycles = model_of(line.model).cycles;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        classify_first_phase(2 * cycle, line, timeline);
        classify_second_phase(2 * cycle + 1, line, timeline, tallies);
    }
}

void model_line(const settings &s, line_timeline &timeline, cycle_tallies &tallies) {
    clear_timeline(timeline, tallies, s.model);
    classify_line(s, timeline, tallies);
    if (s.blocked)
        mark_blocked_cycles(s, timeline, tallies);
}
