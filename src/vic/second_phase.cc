/*
 * Settles who has phase 2 of a cycle in layers: the sprites' windows come first, then a badline's
 * cycles, then the CPU, and last a write mark may turn into "*". The pass that fills the rows and
 * the plain tally take their marks from the same function, so their counts agree.
 */
#include "vic/second_phase.h"

#include "vic/ba.h"

namespace {

// A sprite's marks by place in its window, from P - 3 to P + 1.
const char window_marks[] = "WWwss";

char line_mark(const settings &s, int c) {
    const chip_model &m = model_of(s.model);
    int latest = outside_window;
    for (int n = 0; n < sprite_count; ++n) {
        if (!sprite_enabled(s, n))
            continue;
        const int position = window_position(m, n, c);
        // On the 6569 sprites 0 and 1 have P at 58 and 60: in cycle 58 sprite 0's P beats sprite
        // 1's P - 2, giving "s".
        if (position > latest)
            latest = position;
    }
    if (latest != outside_window)
        return window_marks[latest - window_first];
    if (s.badline && c >= badline_c_first && c <= badline_last)
        return 'c';
    if (s.badline && c >= badline_ba_first && c < badline_c_first)
        return 'W';
    return 'x';
}

bool cpu_stopped(const settings &s, int c) {
    const int cycles = model_of(s.model).cycles;
    // Cycle 1 of the 6569 looks back at 63, 62 and 61, so a stretch of BA low may cross the line's
    // end.
    for (int before = 1; before <= 3; ++before)
        if (!ba_low(s, around(c - before, cycles)))
            return false;
    return true;
}

} // namespace

char second_phase_mark(const settings &s, int c) {
    const char mark = line_mark(s, c);
    if (s.blocked && (mark == 'W' || mark == 'w') && cpu_stopped(s, c))
        return '*';
    return mark;
}

void classify_second_phase(int slot, const settings &s, line_timeline &timeline,
                           cycle_tallies &tallies) {
    // Odd slots are phase 2: slot 117 is cycle 58. Slot 1 is odd too, but belongs to the blank
    // cycle 0.
    if (slot % 2 != 1 || slot < first_slot || slot >= slots_of(model_of(s.model).cycles))
        return;
    const char mark = second_phase_mark(s, slot / 2);
    put_mark(timeline, slot, mark);
    count_mark(tallies, mark);
}

cycle_tallies tally_line(const settings &s) {
    cycle_tallies tallies;
    const int cycles = model_of(s.model).cycles;
    for (int c = 1; c <= cycles; ++c)
        count_mark(tallies, second_phase_mark(s, c));
    return tallies;
}
