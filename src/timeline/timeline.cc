#include "timeline/timeline.h"

#include <cstring>

#include "timeline/blocked.h"
#include "timeline/first_phase.h"
#include "timeline/second_phase.h"

namespace {

struct blank_slots {
    char space[slot_count];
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

void clear_timeline(line_timeline &timeline, cycle_tallies &tallies) {
    std::memcpy(timeline.buf_cpu, blank.space, slot_count);
    std::memcpy(timeline.buf_gfx, blank.space, slot_count);
    std::memcpy(timeline.buf_spr, blank.space, slot_count);
    std::memcpy(timeline.buf_idle, blank.space, slot_count);
    tallies = cycle_tallies{0, 0, 0, 0, 0};
}

// Slot by slot in ascending order: phase 1 of each cycle, then its phase 2.
// Cycle 0 stays blank: it is the previous line's cycle 63, which the report
// shows again in its wrap column.
void classify_line(const settings &s, line_timeline &timeline, cycle_tallies &tallies) {
    for (int cycle = 1; cycle <= line_cycles; ++cycle) {
        classify_first_phase(2 * cycle, s, timeline);
        classify_second_phase(2 * cycle + 1, s, timeline, tallies);
    }
}

void model_line(const settings &s, line_timeline &timeline, cycle_tallies &tallies) {
    clear_timeline(timeline, tallies);
    classify_line(s, timeline, tallies);
    if (s.blocked)
        mark_blocked_cycles(s, timeline, tallies);
}
