#include "report/listing.h"

#include <algorithm>
#include <cstring>

#include "cpu/trace.h"
#include "report/number.h"
#include "report/report.h"

namespace {

// A line of the listing, gathered before it goes to the stream: a write
// call for each of its pieces would cost more than running the code. A
// piece longer than the buffer goes out in parts.
struct line_buffer {
    std::FILE *stream;
    std::size_t length;
    char text[512];
};

void flush(line_buffer &line) {
    std::fwrite(line.text, 1, line.length, line.stream);
    line.length = 0;
}

std::size_t room(const line_buffer &line) {
    return sizeof line.text - line.length;
}

// Adds n characters, fill writing each part of them, in as many parts as
// the buffer needs.
template <typename fill_fn> void add_parts(line_buffer &line, std::size_t n, fill_fn fill) {
    while (n > 0) {
        if (room(line) == 0)
            flush(line);
        const std::size_t part = n < room(line) ? n : room(line);
        fill(line.text + line.length, part);
        line.length += part;
        n -= part;
    }
}

void add(line_buffer &line, const char *text, std::size_t n) {
    std::size_t done = 0;
    add_parts(line, n, [text, &done](char *to, std::size_t part) {
        std::memcpy(to, text + done, part);
        done += part;
    });
}

void add(line_buffer &line, const char *text) {
    add(line, text, std::strlen(text));
}

void add_repeated(line_buffer &line, char c, std::size_t n) {
    add_parts(line, n, [c](char *to, std::size_t part) { std::memset(to, c, part); });
}

void add_decimal(line_buffer &line, long long value, int width) {
    if (room(line) < static_cast<std::size_t>(max_digits) + static_cast<std::size_t>(width))
        flush(line);
    line.length =
        static_cast<std::size_t>(format_decimal(line.text + line.length, value, width) - line.text);
}

// The width of the code column: its longest text, and at least the header's.
std::size_t code_width(const program &p) {
    std::size_t width = 4;
    for (const instruction &ins : p.instructions)
        width = std::max(width, ins.code.size());
    return width;
}

void add_code(line_buffer &line, const char *text, std::size_t length, std::size_t width) {
    add(line, text, length);
    add_repeated(line, ' ', width - length);
    add(line, "  ");
}

// "%4d  %5d  %4d  %6d  %4d  %-*s  %s"
void put_row(std::FILE *stream, const instruction &ins, const instruction_run &run,
             std::size_t width) {
    const long long fields[] = {run.first.line, run.first.cycle, run.last, run.cycles, run.lost};
    const int widths[] = {4, 5, 4, 6, 4};
    line_buffer line;
    line.stream = stream;
    line.length = 0;
    for (int f = 0; f < 5; ++f) {
        add_decimal(line, fields[f], widths[f]);
        add(line, "  ");
    }
    add_code(line, ins.code.data(), ins.code.size(), width);
    for (int a = 0; ins.accesses[a] != '\0'; ++a) {
        add_repeated(line, '-', static_cast<std::size_t>(run.stalls[a]));
        add(line, ins.accesses + a, 1);
    }
    add(line, "\n");
    flush(line);
}

void put_header(std::FILE *stream, std::size_t width) {
    line_buffer line;
    line.stream = stream;
    line.length = 0;
    add(line, "line  cycle  last  cycles  lost  ");
    add_code(line, "code", 4, width);
    add(line, "bus\n");
    flush(line);
}

void put_totals(std::FILE *stream, const run_totals &totals) {
    line_buffer line;
    line.stream = stream;
    line.length = 0;
    add(line, "total: ");
    add_decimal(line, totals.cycles, 1);
    add(line, " cycles, ");
    add_decimal(line, totals.lost, 1);
    add(line, " lost to the VIC; the next instruction starts in line ");
    add_decimal(line, totals.next.line, 1);
    add(line, ", cycle ");
    add_decimal(line, totals.next.cycle, 1);
    add(line, "\n");
    flush(line);
}

} // namespace

bool print_listing(std::FILE *stream, const settings &s, const program &p, int start) {
    const std::size_t width = code_width(p);
    print_settings_line(stream, s);
    put_header(stream, width);
    const run_totals totals = run_program(
        lines_of(s), p, start, [stream, width](const instruction &ins, const instruction_run &run) {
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
