#include "timeline/blocked.h"

#include <cstdint>

#include "timeline/marks.h"

namespace {

// A set of cycles, one bit each, wide enough for the longest line.
struct cycle_set {
    std::uint64_t word[2];
};

constexpr void add(cycle_set &set, int cycle) {
    set.word[cycle / 64] |= std::uint64_t{1} << (cycle % 64);
}

constexpr bool has(const cycle_set &set, int cycle) {
    return (set.word[cycle / 64] >> (cycle % 64)) & 1;
}

void add_all(cycle_set &set, const cycle_set &more) {
    set.word[0] |= more.word[0];
    set.word[1] |= more.word[1];
}

// Where each sprite's window and a badline hold BA low on one model: the
// window is P - 3 to P + 1 around the sprite's pointer cycle P, counted
// around the line; a badline's is 12 to 54. Made when the program is built.
struct ba_windows {
    cycle_set sprite[sprite_count];
    cycle_set badline;
};

constexpr ba_windows windows_of(const chip_model &m) {
    ba_windows w{};
    for (int n = 0; n < sprite_count; ++n)
        for (int c = m.pointer_cycle[n] - 3; c <= m.pointer_cycle[n] + 1; ++c)
            add(w.sprite[n], around(c, m.cycles));
    for (int c = badline_ba_first; c <= badline_ba_last; ++c)
        add(w.badline, c);
    return w;
}

constexpr auto windows = per_model<ba_windows>(windows_of);

cycle_set ba_low(const settings &s) {
    const ba_windows &w = windows[static_cast<int>(s.model)];
    cycle_set low{};
    for (int n = 0; n < sprite_count; ++n)
        if (s.sprites & (1 << n))
            add_all(low, w.sprite[n]);
    if (s.badline)
        add_all(low, w.badline);
    return low;
}

static_assert(is_mark('*'), "the blocked mark must be in the inventory");
constexpr const mark_entry &blocked_mark = inventory[entry_of('*')];

// A write cycle in phase 2 of cycle c becomes "*" when the CPU is stopped
// there: BA low in each of the three cycles before it. The line before has
// the same settings, so the cycles before cycle 1 are the line's last.
void block_if_stopped(const cycle_set &ba_low, int c, int cycles, line_timeline &timeline,
                      cycle_tallies &tallies) {
    const char mark = timeline.buf_cpu[2 * c + 1];
    if (mark != 'W' && mark != 'w')
        return;
    for (int before = 1; before <= 3; ++before)
        if (!has(ba_low, around(c - before, cycles)))
            return;
    --(mark == 'W' ? tallies.cnt_write : tallies.cnt_third);
    put_counted_mark(timeline, tallies, 2 * c + 1, blocked_mark);
}

} // namespace

// Write cycles stand only in the three cycles before a take-over: before
// each enabled sprite's first data access and before a badline's "c"
// accesses.
void mark_blocked_cycles(const settings &s, line_timeline &timeline, cycle_tallies &tallies) {
    const settings line = s; // not to be read again after each mark written
    const chip_model &m = model_of(line.model);
    const cycle_set low = ba_low(line);
    for (int n = 0; n < sprite_count; ++n)
        if (line.sprites & (1 << n))
            for (int c = m.pointer_cycle[n] - 3; c < m.pointer_cycle[n]; ++c)
                block_if_stopped(low, around(c, m.cycles), m.cycles, timeline, tallies);
    if (line.badline)
        for (int c = badline_ba_first; c < badline_c_first; ++c)
            block_if_stopped(low, c, m.cycles, timeline, tallies);
}
