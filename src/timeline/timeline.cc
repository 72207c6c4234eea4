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

// Cycle 0 is skipped: it is the previous line's cycle 63, which the report
// shows again in its wrap column.
void classify_line(const settings &s, line_timeline &timeline, cycle_tallies &tallies) {
    for (int slot = first_slot; slot < slot_count; ++slot) {
        if (slot % 2 == 0)
            classify_first_phase(slot, s, timeline);
        else
            classify_second_phase(slot, s, timeline, tallies);
    }
}
