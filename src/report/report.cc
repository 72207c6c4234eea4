#include "report/report.h"

#include <cstring>

#include "report/number.h"

namespace {

// The grid of a line of N cycles: columns 0 and 1 repeat cycle N (the wrap
// column), the frame stands in columns 2 and 2N + 3, and cycle n has phase 1
// in column 2n + 1 and phase 2 in column 2n + 2.
struct grid_line {
    char text[2 * max_line_cycles + 6]; // the columns, a line break and a zero
};

grid_line framed(std::size_t cycles, char fill) {
    grid_line line;
    const std::size_t width = 2 * cycles + 4;
    std::memset(line.text, fill, width);
    line.text[2] = line.text[width - 1] = '|';
    line.text[width] = '\n';
    line.text[width + 1] = '\0';
    return line;
}

// Each cycle's number stands over its phase-1 column, 2n + 1, tens over
// units; the wrap column is labelled 0, cycle 0 being the previous line's
// last. The marker ruler writes the numbers j = 01 to 40 in columns 32 + 2j
// and 33 + 2j, the first digit over phase 2 of cycle 15 + j and the second
// over phase 1 of cycle 16 + j, between "=" runs in columns 23 to 2N - 2
// that "|" frames in columns 22 and 2N - 1.
void put_rulers(std::FILE *stream, std::size_t cycles) {
    grid_line tens = framed(cycles, ' '), units = framed(cycles, ' ');
    grid_line marker = framed(cycles, ' ');
    units.text[0] = '0';
    for (std::size_t n = 1; n <= cycles; ++n) {
        units.text[2 * n + 1] = static_cast<char>('0' + n % 10);
        if (n >= 10)
            tens.text[2 * n + 1] = static_cast<char>('0' + n / 10);
    }
    std::memset(marker.text + 23, '=', 2 * cycles - 24);
    marker.text[22] = marker.text[2 * cycles - 1] = '|';
    for (int j = 1; j <= 40; ++j) {
        marker.text[32 + 2 * j] = static_cast<char>('0' + j / 10);
        marker.text[33 + 2 * j] = static_cast<char>('0' + j % 10);
    }
    std::fputs(tens.text, stream);
    std::fputs(units.text, stream);
    std::fputs(marker.text, stream);
    std::fputs(framed(cycles, '-').text, stream);
}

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

// The last cycle shows twice: in the wrap column and in its own columns,
// after slots 2 to 2N - 1.
void put_row(std::FILE *stream, const char *row, int cycles) {
    const int slots = slots_of(cycles);
    const char wrap[] = {row[slots - 2], row[slots - 1], '|'};
    std::fwrite(wrap, 1, sizeof wrap, stream);
    std::fwrite(row + first_slot, 1, static_cast<std::size_t>(slots - first_slot), stream);
    std::fputs("|\n", stream);
}

void put_chart(std::FILE *stream, const line_timeline &timeline, int cycles) {
    put_rulers(stream, static_cast<std::size_t>(cycles));
    put_row(stream, timeline.buf_cpu, cycles);
    put_row(stream, timeline.buf_gfx, cycles);
    put_row(stream, timeline.buf_spr, cycles);
    put_row(stream, timeline.buf_idle, cycles);
    std::fputs(framed(static_cast<std::size_t>(cycles), '-').text, stream);
    std::fputs(notes, stream);
}

// " (+%2d=%2d)": what a line adds to its count, and the sum.
void put_bracket(std::FILE *stream, long long count, long long extra) {
    std::fputs(" (+", stream);
    put_decimal(stream, extra, 2);
    std::fputc('=', stream);
    put_decimal(stream, count + extra, 2);
    std::fputc(')', stream);
}

// Write cycles count with the CPU; third write cycles, and the write cycles
// that BA blocks, with the VIC; each in a bracket only where there are any.
// The sums are taken in 64 bits, so that no count can overflow them.
void put_tallies(std::FILE *stream, const cycle_tallies &t) {
    const long long cpu = t.cnt_cpu, write = t.cnt_write, vic = t.cnt_vic;
    const long long lost = static_cast<long long>(t.cnt_third) + t.cnt_blocked;
    std::fputs("CPU: ", stream);
    put_decimal(stream, cpu, 2);
    if (write != 0) {
        put_bracket(stream, cpu, write);
        std::fputc(' ', stream);
    }
    std::fputs("\nVIC: ", stream);
    put_decimal(stream, vic, 2);
    if (lost != 0)
        put_bracket(stream, vic, lost);
    std::fputs("\n     ", stream);
    put_decimal(stream, cpu + write + vic + lost, 2);
    std::fputc('\n', stream);
}

} // namespace

// Printed only when there is something to say; the mask shows whole, so
// bits that no sprite uses still show. The model is named by its own name,
// whichever alias was typed, unless it is the 6569.
namespace {

void put_model(std::FILE *stream, model_id model) {
    std::fputs(" model=", stream);
    std::fputs(model_of(model).name, stream);
    std::fputc(' ', stream);
}

} // namespace

void print_frame_settings_line(std::FILE *stream, model_id model) {
    std::fputs(" frame ", stream);
    if (model != model_id::vic_6569)
        put_model(stream, model);
    std::fputc('\n', stream);
}

void print_settings_line(std::FILE *stream, const settings &s) {
    const bool other_model = s.model != model_id::vic_6569;
    if (s.badline)
        std::fputs(" badline ", stream);
    if (s.sprites != 0) {
        std::fputs(" sprenable=", stream);
        put_hex(stream, static_cast<std::uint32_t>(s.sprites));
        std::fputc(' ', stream);
    }
    if (other_model)
        put_model(stream, s.model);
    if (s.badline || s.sprites != 0 || other_model)
        std::fputc('\n', stream);
}

bool print_report(std::FILE *stream, const line_timeline &timeline, const cycle_tallies &tallies,
                  const settings &s) {
    put_chart(stream, timeline, model_of(s.model).cycles);
    std::fputc('\n', stream);
    print_settings_line(stream, s);
    put_tallies(stream, tallies);
    std::fputc('\n', stream);
    std::fputs(legend_cpu, stream);
    if (s.blocked)
        std::fputs(legend_blocked, stream);
    std::fputs(legend_vic, stream);
    return std::ferror(stream) == 0;
}
