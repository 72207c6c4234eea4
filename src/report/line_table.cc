#include "report/line_table.h"

#include <algorithm>
#include <cstring>

#include "report/number.h"

namespace {

// Each with the commas around it, and its length.
struct border_word {
    char text[13];
    std::size_t length;
};
const border_word border_words[] = {
    {",closed,",     8 },
    {",open,",       6 },
    {",sides open,", 12},
};
static_assert(sizeof border_words / sizeof border_words[0] ==
                  static_cast<std::size_t>(border_kind::sides_open) + 1,
              "a word for every border_kind, in its order");

const char hex_digits[] = "0123456789abcdef";

// The most characters of a row: its fields up to the lists, and each
// item of a list with the blank before it.
constexpr std::size_t fixed_width = 3 * max_digits + 20, interrupt_width = 8, write_width = 14;

// A number in decimal: a cycle, a line, and most frames, by hand.
char *put_number(char *out, long long n) {
    if (n >= 1000)
        return format_decimal(out, n);
    const auto u = static_cast<unsigned>(n);
    if (u >= 100)
        *out++ = static_cast<char>('0' + u / 100);
    if (u >= 10)
        *out++ = static_cast<char>('0' + u / 10 % 10);
    *out++ = static_cast<char>('0' + u % 10);
    return out;
}

char *put_hex(char *out, unsigned value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        *out++ = hex_digits[(value >> shift) & 15];
    return out;
}

// The row of a line, at out, which has room for it.
char *put_row(char *out, const line_record &r) {
    char *end = put_number(out, r.frame);
    *end++ = ',';
    end = put_number(end, r.line);
    *end++ = ',';
    *end++ = r.badline ? '1' : '0';
    *end++ = ',';
    end = put_number(end, r.ba);
    *end++ = ',';
    end = put_hex(end, r.sprites, 2);
    const border_word &word = border_words[static_cast<int>(r.border)];
    std::memcpy(end, word.text, sizeof word.text); // whole, as fixed_width has room for it
    end += word.length;
    for (std::size_t k = 0; k < r.interrupts.size(); ++k) {
        if (k)
            *end++ = ' ';
        const char *kind = r.interrupts[k].nmi ? "nmi@" : "irq@";
        end = std::copy(kind, kind + 4, end);
        end = put_number(end, r.interrupts[k].cycle);
    }
    *end++ = ',';
    for (std::size_t k = 0; k < r.writes.size(); ++k) {
        const chip_write &w = r.writes[k];
        if (k)
            *end++ = ' ';
        end = put_hex(end, w.address, 4);
        *end++ = '=';
        end = put_hex(end, w.value, 2);
        *end++ = '@';
        end = put_number(end, w.cycle);
    }
    *end++ = '\n';
    return end;
}

} // namespace

void put_lines_header(std::FILE *stream) {
    std::fputs("frame,line,badline,ba,sprites,border,irq,writes\n", stream);
}

void line_rows::line_ended(const line_record &r) {
    if (window && !listed(*window, r.frame, r.line, -1))
        return;
    const std::size_t most =
        fixed_width + interrupt_width * r.interrupts.size() + write_width * r.writes.size() + 2;
    if (rows.size() - length < most)
        finish_rows(*this);
    if (rows.size() < most)
        rows.resize(std::max<std::size_t>(most, 1 << 16));
    length = static_cast<std::size_t>(put_row(rows.data() + length, r) - rows.data());
}

void finish_rows(line_rows &rows) {
    std::fwrite(rows.rows.data(), 1, rows.length, rows.stream);
    rows.length = 0;
}
