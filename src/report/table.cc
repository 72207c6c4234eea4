#include "report/table.h"

#include <charconv>
#include <initializer_list>

#include "timeline/second_phase.h"

namespace {

// One CSV line, its numbers by to_chars: fprintf's "%d" costs more than
// modelling the line, seven times a line, 512 lines a table.
void put_line(std::FILE *stream, const settings &s, const cycle_tallies &t) {
    const int fields[] = {s.badline,   s.sprites, t.cnt_cpu,    t.cnt_write,
                          t.cnt_third, t.cnt_vic, t.cnt_blocked};
    char line[96]; // seven 32-bit numbers with their signs and separators
    char *end = line;
    for (int field : fields) {
        end = std::to_chars(end, line + sizeof line, field).ptr;
        *end++ = ',';
    }
    end[-1] = '\n';
    std::fwrite(line, 1, static_cast<std::size_t>(end - line), stream);
}

} // namespace

bool print_table(std::FILE *stream, const settings &rest) {
    std::fputs("badline,sprites,cpu,write,third,vic,blocked\n", stream);
    settings s = rest;
    for (bool badline : {false, true}) {
        s.badline = badline;
        for (s.sprites = 0; s.sprites <= 0xff; ++s.sprites)
            put_line(stream, s, tally_line(s));
    }
    return std::ferror(stream) == 0;
}
