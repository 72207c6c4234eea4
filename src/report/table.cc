#include "report/table.h"

#include "report/buffer.h"

namespace {

const char header[] = "badline,sprites,cpu,write,third,vic,blocked\n";

void add_setting(out_buffer &out, const settings &s, const cycle_tallies &tallies) {
    const std::int32_t fields[] = {s.badline,          s.sprites,         tallies.cnt_cpu,
                                   tallies.cnt_write,  tallies.cnt_third, tallies.cnt_vic,
                                   tallies.cnt_blocked};
    append_decimal(out, fields[0]);
    for (std::size_t i = 1; i < sizeof fields / sizeof fields[0]; ++i) {
        append_char(out, ',');
        append_decimal(out, fields[i]);
    }
    append_char(out, '\n');
}

} // namespace

bool print_table(std::FILE *stream, const settings &rest) {
    // On the stack: as static storage it would widen the zeroed data that
    // every run of the tool maps, a chart's too, and that costs time.
    char storage[12288]; // 513 lines of at most 21 characters
    static line_timeline timeline;
    out_buffer table = buffer_over(storage, sizeof storage);
    append_text(table, header);
    settings s = rest;
    for (s.badline = 0; s.badline <= 1; ++s.badline) {
        for (s.sprites = 0; s.sprites <= 0xff; ++s.sprites) {
            cycle_tallies tallies;
            model_line(s, timeline, tallies);
            add_setting(table, s, tallies);
        }
    }
    return write_buffer(stream, table);
}
