// A fixed buffer that the report is assembled in, so that it reaches its
// stream in one write, with the few conversions the report needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct text {
    static constexpr std::size_t capacity = 2048; // the longest report takes 1925
    char data[capacity];
    std::size_t length;
    bool overflow; // set when an append did not fit; what fitted is kept
};

void text_clear(text &t);
void text_add(text &t, const char *chars, std::size_t n);

// Inline, so that the length of a literal is known when the program is built.
inline void text_add(text &t, const char *s) {
    text_add(t, s, std::strlen(s));
}

void text_add(text &t, char c);

// As printf's "%2d": right-aligned in at least two characters. Wide enough
// for the sum of any four 32-bit counts.
void text_add_count(text &t, std::int64_t value);

// As printf's "%02x" of the value's 32 bits: lower-case, at least two digits.
void text_add_hex(text &t, std::uint32_t value);
