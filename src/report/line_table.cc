#include "report/line_table.h"

#include "report/line.h"

namespace {

const char *const border_words[] = {"closed", "open", "sides open"};
static_assert(sizeof border_words / sizeof border_words[0] ==
                  static_cast<std::size_t>(border_kind::sides_open) + 1,
              "a word for every border_kind, in its order");

} // namespace

void put_lines_header(std::FILE *stream) {
    std::fputs("frame,line,badline,ba,sprites,border,irq,writes\n", stream);
}

void line_rows::line_ended(const line_record &r) {
    if (window && !listed(*window, r.frame, r.line, -1))
        return;
    line_buffer line = line_for(stream);
    add_decimal(line, r.frame, 1);
    add(line, ",");
    add_decimal(line, r.line, 1);
    add(line, r.badline ? ",1," : ",0,");
    add_decimal(line, r.ba, 1);
    add(line, ",");
    add_hex(line, r.sprites, 2);
    add(line, ",");
    add(line, border_words[static_cast<int>(r.border)]);
    add(line, ",");
    for (std::size_t k = 0; k < r.interrupts.size(); ++k) {
        add(line, k ? " " : "");
        add(line, r.interrupts[k].nmi ? "nmi@" : "irq@");
        add_decimal(line, r.interrupts[k].cycle, 1);
    }
    add(line, ",");
    for (std::size_t k = 0; k < r.writes.size(); ++k) {
        const chip_write &w = r.writes[k];
        add(line, k ? " " : "");
        add_hex(line, w.address, 4);
        add(line, "=");
        add_hex(line, w.value, 2);
        add(line, "@");
        add_decimal(line, w.cycle, 1);
    }
    add(line, "\n");
    flush(line);
}
