// Numbers as the reports print them, through std::to_chars. printf would do
// the same, but it faults in enough of the C library's code to cost a chart
// more time than all of the tool's own work.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// A 64-bit value's sign and its 19 digits.
constexpr int max_digits = 20;

// Writes the value at out as printf's "%*lld" would, right-aligned in at
// least width characters, and returns the end. out has room for width and
// max_digits characters.
inline char *format_decimal(char *out, long long value, int width = 1) {
    char *end = std::to_chars(out, out + max_digits, value).ptr;
    const int length = static_cast<int>(end - out);
    if (length >= width)
        return end;
    std::memmove(out + width - length, out, static_cast<std::size_t>(length));
    std::memset(out, ' ', static_cast<std::size_t>(width - length));
    return out + width;
}

// As printf's "%*lld", for a width up to 8. Hot, as the chart's own code: the
// compiler keeps it beside main, so that a chart touches fewer pages.
[[gnu::hot]] void put_decimal(std::FILE *stream, long long value, int width = 1);

// As printf's "%02x" of the value's 32 bits: lower-case, at least two digits.
[[gnu::hot]] void put_hex(std::FILE *stream, std::uint32_t value);

// One CSV line of numbers, handed to the stream whole: a write call for each
// field would cost a table more than modelling its lines.
template <std::size_t count>
void put_csv_line(std::FILE *stream, const long long (&fields)[count]) {
    char line[count * (max_digits + 1)];
    char *end = line;
    for (long long field : fields) {
        end = format_decimal(end, field);
        *end++ = ',';
    }
    end[-1] = '\n';
    std::fwrite(line, 1, static_cast<std::size_t>(end - line), stream);
}
