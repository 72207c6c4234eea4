#include "report/number.h"

#include <charconv>

namespace {

void put_number(std::FILE *stream, long long value, int base, int width, char pad) {
    char digits[24]; // any 64-bit value in base 10 or 16, with its sign
    const char *end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
    for (int n = static_cast<int>(end - digits); n < width; ++n)
        std::fputc(pad, stream);
    std::fwrite(digits, 1, static_cast<std::size_t>(end - digits), stream);
}

} // namespace

void put_decimal(std::FILE *stream, long long value, int width) {
    put_number(stream, value, 10, width, ' ');
}

void put_hex(std::FILE *stream, std::uint32_t value) {
    put_number(stream, value, 16, 2, '0');
}
