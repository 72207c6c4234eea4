// A line of output gathered in a buffer before it goes to the stream, and
// what the listings put in it.
#pragma once

#include <cstdio>
#include <cstring>

#include "report/number.h"
#include "vic/lines.h"

// A line of a listing, gathered before it goes to the stream: a write call
// for each of its pieces would cost more than running the code. A piece
// longer than the buffer goes out in parts.
struct line_buffer {
    std::FILE *stream;
    std::size_t length;
    char text[512];
};

inline void flush(line_buffer &line) {
    std::fwrite(line.text, 1, line.length, line.stream);
    line.length = 0;
}

inline std::size_t room(const line_buffer &line) {
    return sizeof line.text - line.length;
}

// Adds n characters, fill writing each part of them, in as many parts as
// the buffer needs.
template <typename fill_fn> inline void add_parts(line_buffer &line, std::size_t n, fill_fn fill) {
    while (n > 0) {
        if (room(line) == 0)
            flush(line);
        const std::size_t part = n < room(line) ? n : room(line);
        fill(line.text + line.length, part);
        line.length += part;
        n -= part;
    }
}

inline void add(line_buffer &line, const char *chars, std::size_t n) {
    std::size_t done = 0;
    add_parts(line, n, [chars, &done](char *to, std::size_t part) {
        std::memcpy(to, chars + done, part);
        done += part;
    });
}

inline void add(line_buffer &line, const char *chars) {
    add(line, chars, std::strlen(chars));
}

inline void add_repeated(line_buffer &line, char c, std::size_t n) {
    add_parts(line, n, [c](char *to, std::size_t part) { std::memset(to, c, part); });
}

inline void add_decimal(line_buffer &line, long long value, int width) {
    if (room(line) < static_cast<std::size_t>(max_digits) + static_cast<std::size_t>(width))
        flush(line);
    line.length =
        static_cast<std::size_t>(format_decimal(line.text + line.length, value, width) - line.text);
}

// "%02x" and "%04x" of the value.
inline void add_hex(line_buffer &line, unsigned value, int digits) {
    char hex[4];
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        hex[i] = "0123456789abcdef"[value & 0xf];
    add(line, hex, static_cast<std::size_t>(digits));
}

inline line_buffer line_for(std::FILE *stream) {
    line_buffer line;
    line.stream = stream;
    line.length = 0;
    return line;
}

// The columns a trace's and a run's listings start with.
constexpr const char *cycle_columns = "line  cycle  last  cycles  lost  ";

// "%4d  %5d  %4d  %6d  %4d  ": where an instruction starts, the cycle of its
// last access, its cycles and those lost to the VIC.
inline void add_cycle_columns(line_buffer &line, const machine_cycle &first, long long last,
                              long long cycles, long long lost) {
    const long long fields[] = {first.line, first.cycle, last, cycles, lost};
    const int widths[] = {4, 5, 4, 6, 4};
    for (int f = 0; f < 5; ++f) {
        add_decimal(line, fields[f], widths[f]);
        add(line, "  ");
    }
}

// The total line of a trace's or a run's listing.
inline void put_total_line(std::FILE *stream, long long cycles, long long lost,
                           const machine_cycle &next) {
    line_buffer line = line_for(stream);
    add(line, "total: ");
    add_decimal(line, cycles, 1);
    add(line, " cycles, ");
    add_decimal(line, lost, 1);
    add(line, " lost to the VIC; the next instruction starts in line ");
    add_decimal(line, next.line, 1);
    add(line, ", cycle ");
    add_decimal(line, next.cycle, 1);
    add(line, "\n");
    flush(line);
}
