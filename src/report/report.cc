#include "report/report.h"

#include "report/text.h"

namespace {

// Each cycle's number stands over its phase-1 column; the wrap column at the
// left repeats cycle 63 and is labelled 0, the cycle before cycle 1.
const char tens_ruler[] =
    "  |                  1 1 1 1 1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 3 3 3 3 3 3 3 3 3 3"
    " 4 4 4 4 4 4 4 4 4 4 5 5 5 5 5 5 5 5 5 5 6 6 6 6 |\n";
const char units_ruler[] =
    "0 |1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9"
    " 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 |\n";

// Numbers the forty cycles 16 to 55, each number from phase 2 of its cycle on.
const char marker_ruler[] =
    "  |                   |===========0102030405060708091011121314151617181920212223"
    "2425262728293031323334353637383940===========|   |\n";

const char separator[] =
    "--|-----------------------------------------------------------------------------"
    "-------------------------------------------------|\n";

// Each caret points at one half-cycle of the chart above.
const char notes[] =
    "  |                                ^(close sideborder)                          "
    "                                 ^(open sideborder)\n"
    "  |                           ^---FLI----------------->                         "
    "                             ^-----^(double line)  \n"
    "  |                             ^---DMA Delay-----------------------------------"
    "---------------------------^                       \n";

// There is no line for the refresh mark "r".
const char legend[] = "x    - CPU regular cycles\n"
                      "W    - CPU write cycles\n"
                      "w    - CPU 3rd write cycle\n"
                      "c    - VIC video ram\n"
                      "g    - VIC color ram\n"
                      "0..7 - VIC sprite pointer fetches\n"
                      "s    - VIC sprite data accesses\n"
                      "i    - VIC idle accesses\n";

// Cycle 63 shows twice: in the wrap column and in its own columns. The row
// text is slots 2 to 127, the 126 characters before the row's closing zero.
void add_row(text &t, const char *row) {
    text_add(t, row[slot_count - 2]);
    text_add(t, row[slot_count - 1]);
    text_add(t, '|');
    text_add(t, row + first_slot, slot_count - first_slot);
    text_add(t, "|\n");
}

void add_chart(text &t, const line_timeline &timeline) {
    text_add(t, tens_ruler);
    text_add(t, units_ruler);
    text_add(t, marker_ruler);
    text_add(t, separator);
    add_row(t, timeline.buf_cpu);
    add_row(t, timeline.buf_gfx);
    add_row(t, timeline.buf_spr);
    add_row(t, timeline.buf_idle);
    text_add(t, separator);
    text_add(t, notes);
}

// Printed only when there is something to say; the mask shows whole, so
// bits that no sprite uses still show.
void add_settings(text &t, const settings &s) {
    if (s.badline)
        text_add(t, " badline ");
    if (s.sprites != 0) {
        text_add(t, " sprenable=");
        text_add_hex(t, static_cast<std::uint32_t>(s.sprites));
        text_add(t, ' ');
    }
    if (s.badline || s.sprites != 0)
        text_add(t, '\n');
}

// " (+%2d=%2d)": the cycles a line adds to its count, and the sum. The sums
// are taken in 64 bits so that no count can overflow them.
void add_bracket(text &t, std::int64_t count, std::int64_t extra) {
    text_add(t, " (+");
    text_add_count(t, extra);
    text_add(t, '=');
    text_add_count(t, count + extra);
    text_add(t, ')');
}

// Write cycles count with the CPU, third write cycles with the VIC.
void add_tallies(text &t, const cycle_tallies &n) {
    text_add(t, "CPU: ");
    text_add_count(t, n.cnt_cpu);
    if (n.cnt_write != 0) {
        add_bracket(t, n.cnt_cpu, n.cnt_write);
        text_add(t, ' ');
    }
    text_add(t, "\nVIC: ");
    text_add_count(t, n.cnt_vic);
    if (n.cnt_third != 0)
        add_bracket(t, n.cnt_vic, n.cnt_third);
    text_add(t, "\n     ");
    text_add_count(t, std::int64_t{n.cnt_cpu} + n.cnt_write + n.cnt_third + n.cnt_vic);
    text_add(t, '\n');
}

} // namespace

bool print_report(std::FILE *out, const line_timeline &timeline, const cycle_tallies &tallies,
                  const settings &s) {
    static text report;
    text_clear(report);
    add_chart(report, timeline);
    text_add(report, '\n');
    add_settings(report, s);
    add_tallies(report, tallies);
    text_add(report, '\n');
    text_add(report, legend);
    return std::fwrite(report.data, 1, report.length, out) == report.length && !report.overflow;
}
