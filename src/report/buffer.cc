/*
 * Appends text and numbers to the caller's storage, then writes it all out in one call. An append
 * that does not fit keeps what it can and sets overflow, which nothing here clears, so one look at
 * write_buffer's result covers every append before it.
 */
#include "report/buffer.h"

#include <charconv>

void append_chars(out_buffer &out, const char *chars, std::size_t n) {
    // Relies on length never exceeding capacity; otherwise the unsigned difference would wrap
    // round.
    const std::size_t room = out.capacity - out.length;
    if (n > room) {
        n = room;
        out.overflow = true;
    }
    std::memcpy(out.data + out.length, chars, n);
    out.length += n;
}

void append_char(out_buffer &out, char c) {
    if (out.length < out.capacity)
        out.data[out.length++] = c;
    else
        out.overflow = true;
}

namespace {

// The digits of the value in the base, padded on the left to the width.
void append_number(out_buffer &out, std::int64_t value, int base, std::size_t width, char pad) {
    char digits[24]; // any 64-bit value in base 10 or 16, with its sign
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value, base);
    // to_chars writes no ending zero, so the length comes from its end pointer.
    const std::size_t n = static_cast<std::size_t>(r.ptr - digits);
    for (std::size_t i = n; i < width; ++i)
        append_char(out, pad);
    append_chars(out, digits, n);
}

} // namespace

void append_count(out_buffer &out, std::int64_t value) {
    append_number(out, value, 10, 2, ' ');
}

void append_decimal(out_buffer &out, std::int64_t value) {
    append_number(out, value, 10, 1, ' ');
}

void append_hex(out_buffer &out, std::uint32_t value) {
    // Widened from 32 unsigned bits, the value stays positive: 0xffffffff gives ffffffff, not -1.
    append_number(out, value, 16, 2, '0');
}

bool write_buffer(std::FILE *stream, const out_buffer &out) {
    return std::fwrite(out.data, 1, out.length, stream) == out.length && !out.overflow;
}
