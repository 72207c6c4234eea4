#include "vic/lines.h"

#include "vic/ba.h"

namespace {

// The cycles from c until BA is high in the lines whose BA low is given,
// line after line alike; the later lines always have a cycle with BA high,
// as the sprites' windows leave some cycles free.
int cycles_until_high(const bool *low, int cycles, int c) {
    int wait = 0;
    for (; low[c] && wait < cycles; ++wait)
        c = around(c + 1, cycles);
    return wait;
}

} // namespace

code_lines lines_of(const settings &s) {
    code_lines lines = {model_of(s.model).cycles, {}, {}, {}, {}};
    settings later = s;
    later.badline = false;
    for (int c = 1; c <= lines.cycles; ++c) {
        lines.ba_low[0][c] = ba_low(s, c);
        lines.ba_low[1][c] = ba_low(later, c);
    }
    for (int c = 1; c <= lines.cycles; ++c)
        lines.wait[1][c] = cycles_until_high(lines.ba_low[1], lines.cycles, c);
    // In line 0 a wait that reaches the line's end goes on in line 1.
    for (int c = lines.cycles; c >= 1; --c) {
        const int from_next = c == lines.cycles ? lines.wait[1][1] : lines.wait[0][c + 1];
        lines.wait[0][c] = lines.ba_low[0][c] ? 1 + from_next : 0;
    }
    for (int l = 1; l >= 0; --l)
        for (int c = 1; c <= lines.cycles; ++c) {
            int n = 0;
            for (int at = c; n < high_counted; ++n) {
                const bool in_later = l == 1 || at < c; // past line 0's end
                if (lines.ba_low[in_later][at])
                    break;
                at = around(at + 1, lines.cycles);
            }
            lines.high[l][c] = n;
        }
    for (int l = 0; l < 2; ++l) {
        lines.next_low[l][lines.cycles + 1] = lines.cycles + 1;
        for (int c = lines.cycles; c >= 1; --c)
            lines.next_low[l][c] = lines.ba_low[l][c] ? c : lines.next_low[l][c + 1];
    }
    return lines;
}
