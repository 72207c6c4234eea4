/*
 * Appends characters and numbers to a buffer of fixed size, cutting off what does not fit.
 * text_clear must come before the first append, as it sets the length that the appends build on;
 * the overflow flag then stays set until the next clear.
 */
#include "report/text.h"

#include <cstring>

void text_clear(text &t) {
    t.length = 0;
    t.overflow = false;
}

void text_add(text &t, const char *chars, std::size_t n) {
    const std::size_t room = text::capacity - t.length;
    if (n > room) {
        n = room;
        t.overflow = true;
    }
    std::memcpy(t.data + t.length, chars, n);
    t.length += n;
}

void text_add(text &t, char c) {
    if (t.length < text::capacity)
        t.data[t.length++] = c;
    else
        t.overflow = true;
}

// Digits are produced from the right into a scratch field; 20 characters
// hold any 64-bit value with its sign.
void text_add_count(text &t, std::int64_t value) {
    char field[20];
    char *p = field + sizeof field;
    // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose magnitude has
    // no signed counterpart.
    std::uint64_t magnitude =
        value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // The body runs once even for 0, which still needs a digit.
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = '-';
    // 7 becomes " 7", while -5 already fills two places.
    if (field + sizeof field - p < 2)
        *--p = ' ';
    text_add(t, p, static_cast<std::size_t>(field + sizeof field - p));
}

void text_add_hex(text &t, std::uint32_t value) {
    static const char digits[] = "0123456789abcdef";
    char field[8];
    char *p = field + sizeof field;
    do {
        *--p = digits[value % 16];
        value /= 16;
    } while (value != 0);
    if (field + sizeof field - p < 2)
        *--p = '0';
    text_add(t, p, static_cast<std::size_t>(field + sizeof field - p));
}
