#include "vic/timeline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vic/first_phase.h"
#include "vic/second_phase.h"

void clear_timeline(line_timeline &timeline, cycle_tallies &tallies, model_id model) {
    const std::size_t slots = slots_of(model_of(model).cycles);
    std::memset(timeline.buf_cpu, ' ', slots);
    std::memset(timeline.buf_gfx, ' ', slots);
    std::memset(timeline.buf_spr, ' ', slots);
    std::memset(timeline.buf_idle, ' ', slots);
    tallies = cycle_tallies{};
}

// Cycle 0 stays blank: it is the previous line's last cycle, which the
// report shows again in its wrap column. The settings are copied, as a
// mark written into a row might otherwise change them for all the compiler
// knows, and they would be read anew for every slot.
void classify_line(const settings &s, line_timeline &timeline, cycle_tallies &tallies) {
    const settings line = s;
    const int cycles = model_of(line.model).cycles;
    for (int c = 1; c <= cycles; ++c) {
        classify_first_phase(2 * c, line, timeline);
        classify_second_phase(2 * c + 1, line, timeline, tallies);
    }
}

void model_line(const settings &s, line_timeline &timeline, cycle_tallies &tallies) {
    clear_timeline(timeline, tallies, s.model);
    classify_line(s, timeline, tallies);
}

void no_row_for(char mark) {
    std::fprintf(stderr, "busgraf: internal error: the mark '%c' belongs to no row\n", mark);
    std::abort();
}
