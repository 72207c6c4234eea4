/*
 * Formats numbers in small local arrays and writes them by length, with no terminating zero.
 */
#include "report/number.h"

#include <charconv>

void put_decimal(std::FILE *stream, long long value, int width) {
    char text[max_digits + 8];
    const char *end = format_decimal(text, value, width);
    std::fwrite(text, 1, static_cast<std::size_t>(end - text), stream);
}

void put_hex(std::FILE *stream, std::uint32_t value) {
    char digits[8];
    const char *end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    // std::to_chars gives no leading zeros, so 0xa needs its "0" here.
    if (end - digits < 2)
        std::fputc('0', stream);
    std::fwrite(digits, 1, static_cast<std::size_t>(end - digits), stream);
}
