#include "report/run_listing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cpu/opcodes.h"
#include "report/line.h"
#include "report/number.h"
#include "report/report.h"

namespace {

constexpr int code_width = 11; // the longest disassembly, "lda ($12),y"

// "%4d  %5d  %4d  %6d  %4d  %04x  %-11s  %02x %02x %02x %02x %02x  %s"
void put_row(std::FILE *stream, const run_step &st) {
    line_buffer line = line_for(stream);
    add_cycle_columns(line, st.first, st.bus[st.accesses - 1].cycle, st.accesses, st.lost);
    add_hex(line, st.pc, 4);
    add(line, "  ");
    char code[max_disassembly + 1] = "irq";
    if (st.entry == interrupt_kind::nmi)
        std::memcpy(code, "nmi", 3);
    const int length = st.entry != interrupt_kind::none ? 3 : disassemble(st.pc, st.bytes, code);
    add(line, code, static_cast<std::size_t>(length));
    add_repeated(line, ' ',
                 static_cast<std::size_t>(code_width + 2) - static_cast<std::size_t>(length));
    const registers &after = st.after;
    const std::uint8_t regs[] = {after.a, after.x, after.y, after.s, after.p};
    for (std::uint8_t r : regs) {
        add_hex(line, r, 2);
        add(line, " ");
    }
    add(line, " ");
    for (int k = 0; k < st.accesses; ++k)
        add(line, &st.bus[k].access, 1);
    add(line, "\n");
    flush(line);
}

// The text the C64 printed, as far as ASCII shows it: $0d a line break,
// $20-$5b and $5d themselves (the capital letters of the C64's default
// characters among them), every other byte as {$xx}.
void add_c64_text(line_buffer &line, const std::vector<std::uint8_t> &bytes) {
    for (const std::uint8_t b : bytes) {
        if (b == 0x0d) {
            add(line, "\n");
        } else if ((b >= 0x20 && b <= 0x5b) || b == 0x5d) {
            const char c = static_cast<char>(b);
            add(line, &c, 1);
        } else {
            add(line, "{$");
            add_hex(line, b, 2);
            add(line, "}");
        }
    }
}

// The reason a run stopped.
void add_stop_reason(line_buffer &line, const stop_reason &why) {
    switch (why.kind) {
    case stop_kind::reached:
        add(line, "reached $");
        break;
    case stop_kind::ended:
        add(line, "the code ended at $");
        break;
    case stop_kind::jam:
        add(line, "jam at $");
        break;
    case stop_kind::returned:
        add(line, "returned at $");
        break;
    case stop_kind::trapped:
        add(line, "trapped at $");
        break;
    case stop_kind::steps:
        add(line, "after ");
        add_decimal(line, why.limit, 1);
        add(line, why.limit == 1 ? " instruction" : " instructions");
        return;
    case stop_kind::cycles:
        add(line, "the limit of ");
        add_decimal(line, why.limit, 1);
        add(line, " cycles");
        return;
    case stop_kind::reset:
        add(line, "reset");
        return;
    case stop_kind::brk:
        add(line, "brk at $");
        break;
    case stop_kind::basic:
        add(line, "back in basic");
        return;
    case stop_kind::load:
        add(line, "load \"");
        add_c64_text(line, why.name);
        add(line, "\"");
        return;
    }
    add_hex(line, why.at, 4);
}

void put_stopped(std::FILE *stream, const stop_reason &why) {
    line_buffer line = line_for(stream);
    add(line, "stopped: ");
    add_stop_reason(line, why);
    add(line, "\n");
    flush(line);
}

// The sweep's word for each end, in stop_kind's order; in place, as
// pointers would be relocations for the loader.
const char stop_words[][9] = {"reached", "ended", "jam", "steps", "limit", "returned",
                              "trapped", "reset", "brk", "basic", "load"};
static_assert(sizeof stop_words / sizeof stop_words[0] ==
                  static_cast<std::size_t>(stop_kind::load) + 1,
              "a word for every end, in stop_kind's order");

} // namespace

void put_run_header(std::FILE *stream, const settings &s, bool on_frame) {
    if (on_frame)
        print_frame_settings_line(stream, s.model);
    else
        print_settings_line(stream, s);
    std::fputs(cycle_columns, stream);
    std::fputs("pc    code          a  x  y  s  p  bus\n", stream);
}

void run_rows::operator()(const run_step &st) {
    put_row(stream, st);
}

void put_bus_header(std::FILE *stream) {
    std::fputs("line,cycle,address,value,access\n", stream);
}

void bus_rows::operator()(const run_step &st) {
    for (int k = 0; k < st.accesses; ++k) {
        const bus_cycle &b = st.bus[k];
        line_buffer line = line_for(stream);
        add_decimal(line, b.line, 1);
        add(line, ",");
        add_decimal(line, b.cycle, 1);
        add(line, ",");
        add_hex(line, b.address, 4);
        add(line, ",");
        if (b.access != '-')
            add_hex(line, b.value, 2);
        add(line, ",");
        add(line, &b.access, 1);
        add(line, "\n");
        flush(line);
    }
}

void put_run_end(std::FILE *stream, const run_totals &t, const stop_reason &why) {
    put_total_line(stream, t.cycles, t.lost, t.next);
    put_stopped(stream, why);
}

void put_sweep_header(std::FILE *stream, bool on_frame) {
    std::fputs(on_frame ? "start,cycles,lost,line,cycle,stop\n" : "start,cycles,lost\n", stream);
}

void put_sweep_row(std::FILE *stream, int start, bool on_frame, const run_totals &t,
                   const stop_reason &why) {
    if (!on_frame) {
        put_csv_line(stream, {start, t.cycles, t.lost});
        return;
    }
    line_buffer line = line_for(stream);
    const long long fields[] = {start, t.cycles, t.lost, t.next.line, t.next.cycle};
    for (long long f : fields) {
        add_decimal(line, f, 1);
        add(line, ",");
    }
    add(line, stop_words[static_cast<int>(why.kind)]);
    add(line, "\n");
    flush(line);
}

void put_printed(std::FILE *stream, const std::vector<std::uint8_t> &printed) {
    if (printed.empty())
        return;
    std::fputs("printed:\n", stream);
    line_buffer line = line_for(stream);
    add_c64_text(line, printed);
    if (printed.back() != 0x0d)
        add(line, "\n");
    flush(line);
}

void put_dump(std::FILE *stream, std::uint16_t from, const std::vector<std::uint8_t> &bytes) {
    for (std::size_t row = 0; row < bytes.size(); row += 16) {
        line_buffer line = line_for(stream);
        add_hex(line, from + row, 4);
        add(line, ":");
        for (std::size_t k = row; k < bytes.size() && k < row + 16; ++k) {
            add(line, " ");
            add_hex(line, bytes[k], 2);
        }
        add(line, "\n");
        flush(line);
    }
}
