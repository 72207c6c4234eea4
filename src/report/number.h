// Numbers as the reports print them, through std::to_chars and fwrite.
// printf would do the same, but it faults in enough of the C library's code
// to cost a chart more time than all of the tool's own work.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// As printf's "%*lld": right-aligned in at least width characters.
void put_decimal(std::FILE *stream, long long value, int width = 1);

// As printf's "%02x" of the value's 32 bits: lower-case, at least two digits.
void put_hex(std::FILE *stream, std::uint32_t value);

// One CSV line of numbers, handed to the stream whole: a write call for each
// field would cost a table more than modelling its lines.
template <std::size_t count> void put_csv_line(std::FILE *stream, const long long (&fields)[count]) {
    char line[count * 21]; // each field's sign, 19 digits and its separator
    char *end = line;
    for (long long field : fields) {
        end = std::to_chars(end, line + sizeof line, field).ptr;
        *end++ = ',';
    }
    end[-1] = '\n';
    std::fwrite(line, 1, static_cast<std::size_t>(end - line), stream);
}
