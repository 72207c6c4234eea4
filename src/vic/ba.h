// BA, the VIC's request for the bus: the cycles in which it is low, for the
// sprites' windows and a badline's.
#pragma once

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

// Whether BA is low in cycle c of a line with these settings: in the window
// of each enabled sprite, and in cycles 12 to 54 of a badline.
bool ba_low(const settings &s, int c);
