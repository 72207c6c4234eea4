#include "report/report.h"

#include "report/buffer.h"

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

// There is no line for the refresh mark "r". The blocked mark has a line
// only in the charts that can show it.
const char legend_cpu[] = "x    - CPU regular cycles\n"
                          "W    - CPU write cycles\n"
                          "w    - CPU 3rd write cycle\n";
const char legend_blocked[] = "*    - CPU blocked cycles\n";
const char legend_vic[] = "c    - VIC video ram\n"
                          "g    - VIC color ram\n"
                          "0..7 - VIC sprite pointer fetches\n"
                          "s    - VIC sprite data accesses\n"
                          "i    - VIC idle accesses\n";

// Cycle 63 shows twice: in the wrap column and in its own columns, after
// slots 2 to 125.
void add_row(out_buffer &out, const char *row) {
    append_char(out, row[slot_count - 2]);
    append_char(out, row[slot_count - 1]);
    append_char(out, '|');
    append_chars(out, row + first_slot, slot_count - first_slot);
    append_text(out, "|\n");
}

void add_chart(out_buffer &out, const line_timeline &timeline) {
    append_text(out, tens_ruler);
    append_text(out, units_ruler);
    append_text(out, marker_ruler);
    append_text(out, separator);
    add_row(out, timeline.buf_cpu);
    add_row(out, timeline.buf_gfx);
    add_row(out, timeline.buf_spr);
    add_row(out, timeline.buf_idle);
    append_text(out, separator);
    append_text(out, notes);
}

// Printed only when there is something to say; the mask shows whole, so
// bits that no sprite uses still show.
void add_settings(out_buffer &out, const settings &s) {
    if (s.badline)
        append_text(out, " badline ");
    if (s.sprites != 0) {
        append_text(out, " sprenable=");
        append_hex(out, static_cast<std::uint32_t>(s.sprites));
        append_char(out, ' ');
    }
    if (s.badline || s.sprites != 0)
        append_char(out, '\n');
}

// " (+%2d=%2d)": the cycles a line adds to its count, and the sum. The sums
// are taken in 64 bits so that no count can overflow them.
void add_bracket(out_buffer &out, std::int64_t count, std::int64_t extra) {
    append_text(out, " (+");
    append_count(out, extra);
    append_char(out, '=');
    append_count(out, count + extra);
    append_char(out, ')');
}

// Write cycles count with the CPU; third write cycles, and the write cycles
// that BA blocks, with the VIC.
void add_tallies(out_buffer &out, const cycle_tallies &tallies) {
    append_text(out, "CPU: ");
    append_count(out, tallies.cnt_cpu);
    if (tallies.cnt_write != 0) {
        add_bracket(out, tallies.cnt_cpu, tallies.cnt_write);
        append_char(out, ' ');
    }
    append_text(out, "\nVIC: ");
    append_count(out, tallies.cnt_vic);
    const std::int64_t lost = std::int64_t{tallies.cnt_third} + tallies.cnt_blocked;
    if (lost != 0)
        add_bracket(out, tallies.cnt_vic, lost);
    append_text(out, "\n     ");
    append_count(out, std::int64_t{tallies.cnt_cpu} + tallies.cnt_write + tallies.cnt_third +
                          tallies.cnt_vic + tallies.cnt_blocked);
    append_char(out, '\n');
}

} // namespace

bool print_report(std::FILE *stream, const line_timeline &timeline, const cycle_tallies &tallies,
                  const settings &s) {
    static char storage[2048]; // the longest report the model gives is 1,854 bytes
    out_buffer report = buffer_over(storage, sizeof storage);
    add_chart(report, timeline);
    append_char(report, '\n');
    add_settings(report, s);
    add_tallies(report, tallies);
    append_char(report, '\n');
    append_text(report, legend_cpu);
    if (s.blocked)
        append_text(report, legend_blocked);
    append_text(report, legend_vic);
    return write_buffer(stream, report);
}
