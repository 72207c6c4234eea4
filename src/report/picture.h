// What --picture writes: the frame a run ended in as the beam showed it, a
// row of pixels a raster line and 8 pixels a cycle, made from the lines the
// VIC's watch hands over.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "vic/watch.h"

// The colour index of each cycle of each line of the frame seen last: 0
// to 15 the VIC's colours, 16 to 31 the same darker, where BA was low. A
// cycle is the border's colour where the main border flip-flop is set,
// the background's elsewhere; black where the run did not reach it. Made
// from the first line handed over on.
struct frame_picture final : line_watcher {
    int cycles;
    int lines;
    long long frame = -1;
    std::vector<std::uint8_t> colours;
    frame_picture(int line_cycles, int frame_lines) : cycles(line_cycles), lines(frame_lines) {}
    void line_ended(const line_record &r) override;
};

// The picture as a PNG of 8 pixels a cycle. False where a write fails.
bool write_picture(std::FILE *stream, const frame_picture &p);
