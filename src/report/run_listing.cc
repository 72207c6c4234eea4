/*
 * Turns the steps of a run into text: listing rows or CSV bus rows, then totals, the reason for
 * the end, printed text, memory dumps and sweep rows. The two step visitors take the steps in run
 * order, since the frame rows and the window both build on earlier steps. Each asks the window
 * first and writes nothing for a step outside it. Labels are found by binary search, so the names
 * must come sorted, as names_of leaves them. One table of stop texts serves both the "stopped: "
 * line and the sweep's single word.
 */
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

// The labels at an address, in their order.
std::pair<std::vector<label>::const_iterator, std::vector<label>::const_iterator>
labels_at(const listing_names &names, std::uint16_t address) {
    // Compares addresses alone, so the probe's empty name plays no part; by_address must be sorted
    // by address or the search misses labels. An address without labels gives an empty range,
    // first == last.
    return std::equal_range(names.by_address.begin(), names.by_address.end(),
                            label{text(), address},
                            [](const label &a, const label &b) { return a.address < b.address; });
}

// The instruction's text, its place by its first label's name where names
// are given and it has one.
text code_of(const run_step &st, const listing_names *names) {
    if (st.entry != interrupt_kind::none)
        return st.entry == interrupt_kind::nmi ? "nmi" : "irq";
    const char *name = nullptr;
    const int place = names ? place_of(st.pc, st.bytes) : -1;
    if (place >= 0) {
        const auto [first, last] = labels_at(*names, static_cast<std::uint16_t>(place));
        if (first != last)
            name = first->name.c_str();
    }
    // Sized for max_disassembly characters plus the whole name, then cut to the length disassemble
    // returns, so that no '\0' filler reaches the row.
    text code(max_disassembly + (name ? std::strlen(name) : 0), '\0');
    code.resize(static_cast<std::size_t>(disassemble(st.pc, st.bytes, &code[0], name)));
    return code;
}

// "%4d  %5d  %4d  %6d  %4d  %04x  %-11s  %02x %02x %02x %02x %02x  %s"
void put_row(std::FILE *stream, const run_step &st, const listing_names *names) {
    line_buffer line = line_for(stream);
    // The last cycle is read from the step's final access, so a step needs at least one.
    add_cycle_columns(line, st.first, st.bus[st.accesses - 1].cycle, st.accesses, st.lost);
    add_hex(line, st.pc, 4);
    add(line, "  ");
    const text code = code_of(st, names);
    // Pads to 13 columns but leaves at least one space: "nmi" gets 10, an 11-character text 2, and
    // one of 12 or more, as a long label makes, 1. Capping the length at 12 keeps the unsigned
    // subtraction from wrapping.
    const std::size_t length = std::min<std::size_t>(code.size(), code_width + 1);
    add(line, code.data(), code.size());
    add_repeated(line, ' ', static_cast<std::size_t>(code_width + 2) - length);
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
    // The bytes $48 $49 $5c come out as HI{$5c}: $5c is a pound sign on the C64 but a backslash in
    // ASCII.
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

// How each end is told, in stop_kind's order: the sweep's word, and the
// words of "stopped: " and what follows them. In place, as pointers would
// be relocations for the loader.
enum class stop_detail : unsigned char { address, none, steps, cycles, name };
// The arrays just hold the longest entries with their terminators: "returned" takes 9 bytes, "the
// code ended at $" 20. A longer text needs a larger array.
struct stop_text {
    char word[9];
    char says[20];
    stop_detail detail;
};
const stop_text stop_texts[] = {
    {"reached",  "reached $",           stop_detail::address},
    {"ended",    "the code ended at $", stop_detail::address},
    {"jam",      "jam at $",            stop_detail::address},
    {"steps",    "after ",              stop_detail::steps  },
    {"limit",    "the limit of ",       stop_detail::cycles },
    {"returned", "returned at $",       stop_detail::address},
    {"trapped",  "trapped at $",        stop_detail::address},
    {"reset",    "reset",               stop_detail::none   },
    {"brk",      "brk at $",            stop_detail::address},
    {"basic",    "back in basic",       stop_detail::none   },
    {"load",     "load \"",             stop_detail::name   },
};
// Checks the count alone: a new stop_kind needs its row at the same position, as the table is
// indexed by the enum's value.
static_assert(sizeof stop_texts / sizeof stop_texts[0] ==
                  static_cast<std::size_t>(stop_kind::load) + 1,
              "a text for every end, in stop_kind's order");

void put_stopped(std::FILE *stream, const stop_reason &why) {
    const stop_text &t = stop_texts[static_cast<int>(why.kind)];
    line_buffer line = line_for(stream);
    add(line, "stopped: ");
    add(line, t.says);
    switch (t.detail) {
    case stop_detail::address:
        add_hex(line, why.at, 4);
        break;
    case stop_detail::none:
        break;
    case stop_detail::steps:
        add_decimal(line, why.limit, 1);
        add(line, why.limit == 1 ? " instruction" : " instructions");
        break;
    case stop_detail::cycles:
        add_decimal(line, why.limit, 1);
        add(line, " cycles");
        break;
    case stop_detail::name:
        add_c64_text(line, why.name);
        add(line, "\"");
        break;
    }
    add(line, "\n");
    flush(line);
}

} // namespace

void put_run_header(std::FILE *stream, const settings &s, bool on_frame) {
    if (on_frame)
        print_frame_settings_line(stream, s.model);
    else
        print_settings_line(stream, s);
    std::fputs(cycle_columns, stream);
    std::fputs("pc    code          a  x  y  s  p  bus\n", stream);
}

listing_names names_of(const std::vector<label> &labels) {
    // Sorted in place of a stable sort, whose buffer would bring in the
    // library's exceptions: by address, then by the order given.
    std::vector<std::size_t> order(labels.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    // The index breaks ties, so labels at one address keep their given order: addresses $1000,
    // $0800, $1000 sort to indices 1, 0, 2.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return labels[a].address != labels[b].address ? labels[a].address < labels[b].address
                                                      : a < b;
    });
    listing_names names;
    for (const std::size_t k : order)
        names.by_address.push_back(labels[k]);
    return names;
}

namespace {

// Whether the step's row is in the window, where there is one.
bool in_window(show_window *window, const run_step &st) {
    // listed moves the window on, so it must be asked just once per step. An interrupt's entry
    // passes -1, which no 16-bit address equals, so it neither opens nor closes a window by
    // address.
    return !window || listed(*window, st.frame, static_cast<int>(st.first.line),
                             st.entry == interrupt_kind::none ? st.pc : -1);
}

} // namespace

void run_rows::operator()(const run_step &st) {
    if (!in_window(window, st))
        return;
    // Only listed steps change frame, so frames the window skips get no row: going from a row in
    // frame 0 to one in frame 3 prints just "frame 3".
    if (st.frame != frame) {
        frame = st.frame;
        std::fprintf(stream, "frame %lld\n", frame);
    }
    if (names && st.entry == interrupt_kind::none) {
        const auto [first, last] = labels_at(*names, st.pc);
        for (auto l = first; l != last; ++l)
            std::fprintf(stream, "%s:\n", l->name.c_str());
    }
    put_row(stream, st, names);
}

void put_bus_header(std::FILE *stream, bool on_frame) {
    std::fputs(on_frame ? "frame,line,cycle,address,value,access\n"
                        : "line,cycle,address,value,access\n",
               stream);
}

void bus_rows::operator()(const run_step &st) {
    // The step's start decides for the whole step: all its cycles are listed, even those past the
    // window's last line.
    if (!in_window(window, st))
        return;
    for (int k = 0; k < st.accesses; ++k) {
        const bus_cycle &b = st.bus[k];
        line_buffer line = line_for(stream);
        if (on_frame) {
            add_decimal(line, b.frame, 1);
            add(line, ",");
        }
        add_decimal(line, b.line, 1);
        add(line, ",");
        add_decimal(line, b.cycle, 1);
        add(line, ",");
        add_hex(line, b.address, 4);
        add(line, ",");
        // Access '-' leaves the value empty but keeps its commas, so the column count stays:
        // "10,5,c000,,-".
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
    std::fputs(on_frame ? "start,cycles,lost,frame,line,cycle,stop\n" : "start,cycles,lost\n",
               stream);
}

void put_sweep_row(std::FILE *stream, int start, bool on_frame, long long frame,
                   const run_totals &t, const stop_reason &why) {
    if (!on_frame) {
        put_csv_line(stream, {start, t.cycles, t.lost});
        return;
    }
    line_buffer line = line_for(stream);
    // Each of the six numbers brings its own comma, so the stop word completes the header's seven
    // columns.
    const long long fields[] = {start, t.cycles, t.lost, frame, t.next.line, t.next.cycle};
    for (long long f : fields) {
        add_decimal(line, f, 1);
        add(line, ",");
    }
    add(line, stop_texts[static_cast<int>(why.kind)].word);
    add(line, "\n");
    flush(line);
}

void put_printed(std::FILE *stream, const std::vector<std::uint8_t> &printed) {
    // The early return also guards back() below, which needs at least one byte.
    if (printed.empty())
        return;
    std::fputs("printed:\n", stream);
    line_buffer line = line_for(stream);
    add_c64_text(line, printed);
    // A text that ends in $0d has already broken its line; a second break would leave an empty
    // row.
    if (printed.back() != 0x0d)
        add(line, "\n");
    flush(line);
}

void put_dump(std::FILE *stream, std::uint16_t from, const std::vector<std::uint8_t> &bytes) {
    // 20 bytes from $c000 give "c000:" with 16 and "c010:" with 4; no bytes give no row.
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
