/*
 * Decides row by row whether a window is open: it first closes one that has run out, then tries to
 * open it. Rows must come in run order, as each answer rests on the state the last one left.
 */
#include "report/show_window.h"

namespace {

bool after(long long frame, int line, long long end_frame, int end_line) {
    return frame > end_frame || (frame == end_frame && line > end_line);
}

bool opens(const show_window &w, long long frame, int line, int pc) {
    const show_point &p = w.from;
    switch (p.kind) {
    case point_kind::line:
        return line >= p.line && frame != w.opened_in;
    case point_kind::frame_line:
        return !w.opened_once && !after(p.frame, p.line, frame, line);
    case point_kind::address:
        return pc == p.address;
    }
    return false;
}

// Where a window opened in the frame's line closes, as far as TO is a line.
void set_end(show_window &w, long long frame, int line) {
    if (w.to.kind == point_kind::line) {
        w.end_frame = line <= w.to.line ? frame : frame + 1;
        w.end_line = w.to.line;
    } else if (w.to.kind == point_kind::frame_line) {
        w.end_frame = w.to.frame;
        w.end_line = w.to.line;
    }
}

} // namespace

show_window window_of(const show_point &from, const show_point &to) {
    return {from, to, false, -1, false, 0, 0};
}

bool listed(show_window &w, long long frame, int line, int pc) {
    const bool to_line = w.to.kind != point_kind::address;
    if (w.open && to_line && after(frame, line, w.end_frame, w.end_line))
        w.open = false;
    if (!w.open && opens(w, frame, line, pc)) {
        w.opened_once = true;
        if (w.from.kind == point_kind::line)
            w.opened_in = frame;
        set_end(w, frame, line);
        // A TO already behind this row leaves the window shut.
        w.open = !(to_line && after(frame, line, w.end_frame, w.end_line));
    }
    if (!w.open)
        return false;
    // Tested after opening, so a row that is both FROM and TO is listed alone.
    if (!to_line && pc == w.to.address)
        w.open = false; // this row is the last
    return true;
}
