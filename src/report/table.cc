/*
 * Tallies a line for each pairing of badline and sprite mask, changing only those two fields in a
 * local copy of the settings.
 */
#include "report/table.h"

#include <initializer_list>

#include "report/number.h"
#include "vic/second_phase.h"

bool print_table(std::FILE *stream, const settings &rest) {
    std::fputs("badline,sprites,cpu,write,third,vic,blocked\n", stream);
    settings s = rest;
    for (bool badline : {false, true}) {
        s.badline = badline;
        // The mask field is itself the counter, running from 0 to 255 for each badline value.
        for (s.sprites = 0; s.sprites <= 0xff; ++s.sprites) {
            const cycle_tallies t = tally_line(s);
            put_csv_line(stream, {s.badline, s.sprites, t.cnt_cpu, t.cnt_write, t.cnt_third,
                                  t.cnt_vic, t.cnt_blocked});
        }
    }
    return std::ferror(stream) == 0;
}
