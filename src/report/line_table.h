// What --lines prints: the frame line by line, a CSV row for each raster
// line a run went through, as the VIC's watch hands them over.
#pragma once

#include <cstdio>
#include <memory>

#include "report/number.h"
#include "report/show_window.h"
#include "vic/watch.h"

// "frame,line,badline,ba,sprites,border,irq,writes".
void put_lines_header(std::FILE *stream);

// A row a line: its frame and number, 1 or 0 for the badline, the cycles
// of BA low, the sprites fetched as two hex digits, "closed", "open" or
// "sides open", the interrupts begun as "irq@12 nmi@40" and the writes to
// the chips' registers as "d011=1b@14", each list separated by blanks.
// Only the lines in the window, where one is given. The rows are gathered
// many at a time, from the first row on: finish_rows hands over the last
// of them.
struct line_rows final : line_watcher {
    std::FILE *stream;
    show_window *window;
    std::unique_ptr<char[]> rows; // room for many, made at the first row
    std::size_t length = 0;
    long long frame = -1; // the frame whose column is made
    char frame_column[max_digits + 1] = {};
    std::size_t frame_length = 0;
    line_rows(std::FILE *to, show_window *w) : stream(to), window(w) {}
    void line_ended(const line_record &r) override;
};
void finish_rows(line_rows &rows);
