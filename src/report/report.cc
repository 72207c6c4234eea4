#include "report/report.h"

#include <initializer_list>

#include "report/buffer.h"

namespace {

// The grid of a line of N cycles: columns 0 and 1 repeat cycle N (the wrap
// column), the frame stands in columns 2 and 2N + 3, and cycle n has phase 1
// in column 2n + 1 and phase 2 in column 2n + 2.
constexpr int max_width = 2 * max_line_cycles + 4;

// The rulers and the separator of one model's chart, made when the program
// is built: each cycle's number stands over its phase-1 column, the wrap
// column is labelled 0, and the marker ruler numbers the forty cycles 16 to
// 55, each number from phase 2 of its cycle on.
struct chart_frame {
    char lines[4 * (max_width + 1)]; // tens, units, marker, separator
    int width;                       // of one line, without its line break
};

constexpr chart_frame make_frame(int cycles) {
    chart_frame f{{}, 2 * cycles + 4};
    char *tens = f.lines, *units = tens + f.width + 1;
    char *marker = units + f.width + 1, *separator = marker + f.width + 1;
    for (int col = 0; col < f.width; ++col)
        tens[col] = units[col] = marker[col] = ' ';
    for (char *line : {tens, units, marker, separator}) {
        line[2] = line[f.width - 1] = '|';
        line[f.width] = '\n';
    }
    units[0] = '0';
    for (int n = 1; n <= cycles; ++n) {
        units[2 * n + 1] = static_cast<char>('0' + n % 10);
        if (n >= 10)
            tens[2 * n + 1] = static_cast<char>('0' + n / 10);
    }
    marker[22] = '|';
    for (int col = 23; col <= 2 * cycles - 2; ++col)
        marker[col] = '=';
    for (int j = 1; j <= 40; ++j) {
        marker[32 + 2 * j] = static_cast<char>('0' + j / 10);
        marker[33 + 2 * j] = static_cast<char>('0' + j % 10);
    }
    marker[2 * cycles - 1] = '|';
    separator[0] = separator[1] = '-';
    for (int col = 3; col < f.width - 1; ++col)
        separator[col] = '-';
    return f;
}

constexpr auto frames =
    per_model<chart_frame>([](const chip_model &m) { return make_frame(m.cycles); });

// The 6569's rulers and separator as they must read, character for character.
constexpr char pal_frame[] =
    "  |                  1 1 1 1 1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 3 3 3 3 3 3 3 3 3 3"
    " 4 4 4 4 4 4 4 4 4 4 5 5 5 5 5 5 5 5 5 5 6 6 6 6 |\n"
    "0 |1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9"
    " 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 |\n"
    "  |                   |===========0102030405060708091011121314151617181920212223"
    "2425262728293031323334353637383940===========|   |\n"
    "--|-----------------------------------------------------------------------------"
    "-------------------------------------------------|\n";

constexpr bool frame_reads(const chart_frame &f, const char *text, int length) {
    if (4 * (f.width + 1) != length)
        return false;
    for (int i = 0; i < length; ++i)
        if (f.lines[i] != text[i])
            return false;
    return true;
}

static_assert(frame_reads(frames[0], pal_frame, sizeof pal_frame - 1),
              "the 6569's rulers must read as they always have");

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
void add_row(out_buffer &out, const char *row, int cycles) {
    const int slots = slots_of(cycles);
    append_char(out, row[slots - 2]);
    append_char(out, row[slots - 1]);
    append_char(out, '|');
    append_chars(out, row + first_slot, static_cast<std::size_t>(slots - first_slot));
    append_text(out, "|\n");
}

void add_chart(out_buffer &out, const line_timeline &timeline, model_id model) {
    const chart_frame &frame = frames[static_cast<int>(model)];
    const std::size_t line = static_cast<std::size_t>(frame.width) + 1;
    const int cycles = model_of(model).cycles;
    append_chars(out, frame.lines, 4 * line);
    add_row(out, timeline.buf_cpu, cycles);
    add_row(out, timeline.buf_gfx, cycles);
    add_row(out, timeline.buf_spr, cycles);
    add_row(out, timeline.buf_idle, cycles);
    append_chars(out, frame.lines + 3 * line, line);
    append_text(out, notes);
}

// Printed only when there is something to say; the mask shows whole, so
// bits that no sprite uses still show. The model is named by its own name,
// whichever alias was typed, unless it is the 6569.
void add_settings(out_buffer &out, const settings &s) {
    const bool other_model = s.model != model_id::vic_6569;
    if (s.badline)
        append_text(out, " badline ");
    if (s.sprites != 0) {
        append_text(out, " sprenable=");
        append_hex(out, static_cast<std::uint32_t>(s.sprites));
        append_char(out, ' ');
    }
    if (other_model) {
        append_text(out, " model=");
        append_text(out, model_of(s.model).name);
        append_char(out, ' ');
    }
    if (s.badline || s.sprites != 0 || other_model)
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
    // On the stack, like the table's: the tool's static data stays small.
    char storage[2048]; // the longest report a line gives is 1,936 bytes
    out_buffer report = buffer_over(storage, sizeof storage);
    add_chart(report, timeline, s.model);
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
