#include "timeline/timeline.h"

#include <cstring>

#include "timeline/first_phase.h"
#include "timeline/second_phase.h"

void clear_timeline(line_timeline &timeline, cycle_tallies &tallies) {
    std::memset(timeline.buf_cpu, ' ', slot_count);
    std::memset(timeline.buf_gfx, ' ', slot_count);
    std::memset(timeline.buf_spr, ' ', slot_count);
    std::memset(timeline.buf_idle, ' ', slot_count);
    tallies = cycle_tallies{0, 0, 0, 0};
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
