#include "timeline/blocked.h"

#include "timeline/marks.h"
#include "timeline/schedule.h"

namespace {

// The line before has the same settings, so the cycle before cycle 1 is
// cycle 63, and the cycle after 63 is cycle 1. Cycles a few either side of
// the line are all it is asked about.
int around(int cycle) {
    if (cycle < 1)
        return cycle + line_cycles;
    if (cycle > line_cycles)
        return cycle - line_cycles;
    return cycle;
}

// Indexed by cycle, 1 to 63.
struct ba_line {
    bool low[line_cycles + 1];
};

ba_line ba_of(const settings &s) {
    ba_line ba{};
    for (int n = 0; n < sprite_count; ++n)
        if (s.sprites & (1 << n))
            for (int c = pointer_cycle[n] - 3; c <= pointer_cycle[n] + 1; ++c)
                ba.low[around(c)] = true;
    if (s.badline)
        for (int c = badline_ba_first; c <= badline_ba_last; ++c)
            ba.low[c] = true;
    return ba;
}

static_assert(is_mark('*'), "the blocked mark must be in the inventory");

// A write cycle in phase 2 of the cycle becomes "*" when the CPU is stopped
// there: BA low in each of the three cycles before it.
void block_if_stopped(const ba_line &ba, int c, line_timeline &timeline, cycle_tallies &tallies) {
    const char mark = timeline.buf_cpu[2 * c + 1];
    if (mark != 'W' && mark != 'w')
        return;
    if (!ba.low[around(c - 1)] || !ba.low[around(c - 2)] || !ba.low[around(c - 3)])
        return;
    --(mark == 'W' ? tallies.cnt_write : tallies.cnt_third);
    put_counted_mark(timeline, tallies, 2 * c + 1, '*');
}

} // namespace

// Write cycles stand only in the three cycles before a take-over: before
// each enabled sprite's first data access and before a badline's "c"
// accesses.
void mark_blocked_cycles(const settings &s, line_timeline &timeline, cycle_tallies &tallies) {
    const ba_line ba = ba_of(s);
    for (int n = 0; n < sprite_count; ++n)
        if (s.sprites & (1 << n))
            for (int c = pointer_cycle[n] - 3; c < pointer_cycle[n]; ++c)
                block_if_stopped(ba, around(c), timeline, tallies);
    if (s.badline)
        for (int c = badline_ba_first; c < badline_ba_first + 3; ++c)
            block_if_stopped(ba, c, timeline, tallies);
}
