// BA, the VIC's request for the bus: the cycles in which it is low, for the
// sprites' windows and a badline's.
#pragma once

#include <cstdint>

#include "vic/timeline.h"

// An enabled sprite holds BA low from three cycles before its pointer cycle P
// to the cycle after it, P - 3 to P + 1, counted around the line: the VIC
// takes phase 2 of P and P + 1 for the sprite's data, and the CPU can only
// complete writes in the three cycles before.
constexpr int window_first = -3;
constexpr int window_last = 1;
constexpr int outside_window = window_first - 1;

// Where cycle c stands in sprite n's window: c - P, from window_first to
// window_last; outside_window when it is not in the window.
inline int window_position(const chip_model &m, int n, int c) {
    const int d = c - m.pointer_cycle[n];
    // Counted around the line: c may come before P over the line's start,
    // or after it over the line's end.
    const int around_line = d > window_last               ? d - m.cycles
                            : d <= window_last - m.cycles ? d + m.cycles
                                                          : d;
    return around_line >= window_first ? around_line : outside_window;
}

// The sprites among `of` (bit n for sprite n) whose windows hold cycle c.
unsigned sprites_in_window(const chip_model &m, unsigned of, int c);

// The same for every sprite and each cycle 1 to N of a model's line, made
// once, for the frame.
struct sprite_windows {
    std::uint8_t of[max_line_cycles + 1];
};

const sprite_windows &windows_of(model_id model);

// BA's rule, which the chart's line and the frame's lines share: low in
// cycle c in the window of each sprite whose DMA is on (dma, bit n for
// sprite n; windows, the sprites whose windows hold c), and in cycles 12 to
// 54 while the badline condition holds.
inline bool ba_low_in(unsigned windows, unsigned dma, bool badline, int c) {
    return (windows & dma) != 0 || (badline && c >= badline_ba_first && c <= badline_last);
}

// Whether BA is low in cycle c of a line with these settings: the enabled
// sprites have their DMA, and the badline condition holds on a badline.
bool ba_low(const settings &s, int c);
