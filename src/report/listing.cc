/*
 * Runs a program through run_program and prints its cycle costs, as a listing for one start cycle
 * or as CSV totals for each start cycle of the line. For a full listing the code column is
 * measured first, then the headings go out, and run_program's callback prints the rows while the
 * run is still going; the totals line needs the finished run and comes last. Each row is built in
 * a line_buffer of its own, which has to be flushed before it goes out of scope.
 */
#include "report/listing.h"

#include <algorithm>
#include <cstring>

#include "cpu/trace.h"
#include "report/line.h"
#include "report/number.h"
#include "report/report.h"

namespace {

// The width of the code column: its longest text, and at least the header's.
std::size_t code_width(const program &p) {
    std::size_t width = 4;
    for (const instruction &ins : p.instructions)
        width = std::max(width, ins.code.size());
    return width;
}

// length must not exceed width: the difference is unsigned and would wrap to a huge run of spaces.
// code_width ensures it for the rows and for the header's 4.
void add_code(line_buffer &line, const char *text, std::size_t length, std::size_t width) {
    add(line, text, length);
    add_repeated(line, ' ', width - length);
    add(line, "  ");
}

// "%4d  %5d  %4d  %6d  %4d  %-*s  %s"
void put_row(std::FILE *stream, const instruction &ins, const instruction_run &run,
             std::size_t width) {
    line_buffer line = line_for(stream);
    add_cycle_columns(line, run.first, run.last, run.cycles, run.lost);
    add_code(line, ins.code.data(), ins.code.size(), width);
    // Stalls come before the access they delay: accesses "RRW" with stalls 0, 3, 0 print as
    // "R---RW".
    for (int a = 0; ins.accesses[a] != '\0'; ++a) {
        add_repeated(line, '-', static_cast<std::size_t>(run.stalls[a]));
        add(line, ins.accesses + a, 1);
    }
    add(line, "\n");
    flush(line);
}

void put_header(std::FILE *stream, std::size_t width) {
    line_buffer line = line_for(stream);
    add(line, cycle_columns);
    add_code(line, "code", 4, width);
    add(line, "bus\n");
    flush(line);
}

void put_totals(std::FILE *stream, const run_totals &totals) {
    put_total_line(stream, totals.cycles, totals.lost, totals.next);
}

} // namespace

bool print_listing(std::FILE *stream, const settings &s, const program &p, int start,
                   bool only_total) {
    const code_lines lines = lines_of(s);
    if (only_total) {
        put_totals(stream, run_program(lines, p, start));
        return std::ferror(stream) == 0;
    }
    const std::size_t width = code_width(p);
    print_settings_line(stream, s);
    put_header(stream, width);
    const run_totals totals = run_program(
        lines, p, start, [stream, width](const instruction &ins, const instruction_run &run) {
            put_row(stream, ins, run, width);
        });
    put_totals(stream, totals);
    return std::ferror(stream) == 0;
}

bool print_sweep(std::FILE *stream, const settings &s, const program &p) {
    const code_lines lines = lines_of(s);
    std::fputs("start,cycles,lost\n", stream);
    for (int start = 1; start <= lines.cycles; ++start) {
        const run_totals totals = run_program(lines, p, start);
        put_csv_line(stream, {start, totals.cycles, totals.lost});
    }
    return std::ferror(stream) == 0;
}
