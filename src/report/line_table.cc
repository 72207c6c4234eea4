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
// 00 to 99, two characters each.
const char decimal_pairs[] = "00010203040506070809101112131415161718192021222324"
                             "25262728293031323334353637383940414243444546474849"
                             "50515253545556575859606162636465666768697071727374"
                             "75767778798081828384858687888990919293949596979899";

// The most characters of a row: its fields up to the lists, and each
// item of a list with the blank before it.
constexpr std::size_t fixed_width = 3 * max_digits + 20, interrupt_width = 8, write_width = 14;
// The rows gathered before they are handed over: room for the longest.
constexpr std::size_t rows_room = 1 << 16;
static_assert(fixed_width + (interrupt_width + write_width) * (max_line_cycles + 1) + 2 <=
                  rows_room,
              "room for a row with an interrupt and a write in every cycle");

// A line's number, a cycle or a count of cycles, below 1000.
char *put_small(char *out, unsigned n) {
    if (n >= 100) {
        *out++ = static_cast<char>('0' + n / 100);
        n %= 100;
    } else if (n < 10) {
        *out = static_cast<char>('0' + n);
        return out + 1;
    }
    std::memcpy(out, decimal_pairs + 2 * static_cast<std::size_t>(n), 2);
    return out + 2;
}

// The two hex digits of every byte, made once.
struct hex_pairs {
    char of[256][2];
};
const hex_pairs &hex_pairs_made() {
    static const hex_pairs pairs = [] {
        hex_pairs p = {};
        for (int b = 0; b < 256; ++b) {
            p.of[b][0] = hex_digits[b >> 4];
            p.of[b][1] = hex_digits[b & 15];
        }
        return p;
    }();
    return pairs;
}

char *put_hex_byte(char *out, const hex_pairs &hex, unsigned value) {
    std::memcpy(out, hex.of[value & 0xff], 2);
    return out + 2;
}

// The row of a line after its frame's column, at out, which has room for it.
char *put_row(char *out, const line_record &r) {
    const hex_pairs &hex = hex_pairs_made();
    const line_made made = r.made; // (read once: the row's characters may alias it)
    char *end = put_small(out, static_cast<unsigned>(r.line));
    *end++ = ',';
    *end++ = made.badline ? '1' : '0';
    *end++ = ',';
    end = put_small(end, static_cast<unsigned>(made.ba));
    *end++ = ',';
    end = put_hex_byte(end, hex, made.sprites);
    const border_word &word = border_words[static_cast<int>(made.border)];
    std::memcpy(end, word.text, sizeof word.text); // whole, as fixed_width has room for it
    end += word.length;
    for (std::size_t k = 0; k < r.interrupts.size(); ++k) {
        if (k)
            *end++ = ' ';
        const char *kind = r.interrupts[k].nmi ? "nmi@" : "irq@";
        end = std::copy(kind, kind + 4, end);
        end = put_small(end, static_cast<unsigned>(r.interrupts[k].cycle));
    }
    *end++ = ',';
    for (std::size_t k = 0; k < r.writes.size(); ++k) {
        const chip_write &w = r.writes[k];
        if (k)
            *end++ = ' ';
        end = put_hex_byte(end, hex, w.address >> 8);
        end = put_hex_byte(end, hex, w.address);
        *end++ = '=';
        end = put_hex_byte(end, hex, w.value);
        *end++ = '@';
        end = put_small(end, static_cast<unsigned>(w.cycle));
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
    if (!rows)
        rows.reset(new char[rows_room]);
    if (rows_room - length < most)
        finish_rows(*this);
    if (r.frame != frame) { // the frame's column, made once a frame
        frame = r.frame;
        char *end = format_decimal(frame_column, frame);
        *end++ = ',';
        frame_length = static_cast<std::size_t>(end - frame_column);
    }
    char *out = rows.get() + length;
    std::memcpy(out, frame_column, sizeof frame_column); // whole, as the row has room for it
    length = static_cast<std::size_t>(put_row(out + frame_length, r) - rows.get());
}

void finish_rows(line_rows &rows) {
    std::fwrite(rows.rows.get(), 1, rows.length, rows.stream);
    rows.length = 0;
}
