// The stretch of a run that --show lists: from a point to a point, each a
// raster line in every frame, a line of one frame, or the address of an
// instruction (a name's).
#pragma once

#include <cstdint>

enum class point_kind : unsigned char { line, frame_line, address };

struct show_point {
    point_kind kind;
    long long frame; // of a frame_line
    int line;        // of a line or a frame_line
    std::uint16_t address;
};

struct show_window {
    show_point from, to;
    bool open;
    long long opened_in; // the frame a line's FROM opened it in last; -1: none
    bool opened_once;
    long long end_frame; // the last line listed while it is open, where TO is a line
    int end_line;
};

show_window window_of(const show_point &from, const show_point &to);

// Whether a row that starts in the frame's line is listed, the window
// moved on: pc is the instruction's address, -1 for an interrupt's entry
// or a line's row. A line's FROM opens it at the first row in or after the
// line, in each frame; a frame's line at the first row in or after it,
// once; an address at each of its instructions. A line or a frame's line
// as TO lists up to that line's last row, an address up to its
// instruction.
bool listed(show_window &w, long long frame, int line, int pc);
