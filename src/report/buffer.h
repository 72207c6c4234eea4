// The fixed storage a report is assembled in, so that it reaches its stream
// in one write, and the few conversions a report needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// The storage belongs to the caller; the buffer only fills it.
struct out_buffer {
    char *data;
    std::size_t capacity;
    std::size_t length;
    bool overflow; // set when an append did not fit; what fitted is kept
};

inline out_buffer buffer_over(char *storage, std::size_t capacity) {
    return out_buffer{storage, capacity, 0, false};
}

void append_chars(out_buffer &out, const char *chars, std::size_t n);

// Inline, so that the length of a literal is known when the program is built.
inline void append_text(out_buffer &out, const char *text) {
    append_chars(out, text, std::strlen(text));
}

void append_char(out_buffer &out, char c);

// As printf's "%2d": right-aligned in at least two characters. Wide enough
// for the sum of any four 32-bit counts.
void append_count(out_buffer &out, std::int64_t value);

// As printf's "%d".
void append_decimal(out_buffer &out, std::int64_t value);

// As printf's "%02x" of the value's 32 bits: lower-case, at least two digits.
void append_hex(out_buffer &out, std::uint32_t value);

// Hands the whole buffer to the stream. False when the buffer overflowed or
// the stream took less than all of it.
bool write_buffer(std::FILE *stream, const out_buffer &out);
