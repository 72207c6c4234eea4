#include "timeline/marks.h"

#include <cstddef>
#include <cstdint>

namespace {

struct mark_entry {
    char mark;
    char (line_timeline::*row)[row_size];
    std::int32_t cycle_tallies::*tally; // null for marks that stand in phase 1 only
};

// The report's legend explains every mark but "r".
constexpr mark_entry inventory[] = {
    {'x', &line_timeline::buf_cpu,  &cycle_tallies::cnt_cpu  },
    {'W', &line_timeline::buf_cpu,  &cycle_tallies::cnt_write},
    {'w', &line_timeline::buf_cpu,  &cycle_tallies::cnt_third},
    {'r', &line_timeline::buf_gfx,  nullptr                  },
    {'g', &line_timeline::buf_gfx,  nullptr                  },
    {'c', &line_timeline::buf_gfx,  &cycle_tallies::cnt_vic  },
    {'0', &line_timeline::buf_spr,  nullptr                  },
    {'1', &line_timeline::buf_spr,  nullptr                  },
    {'2', &line_timeline::buf_spr,  nullptr                  },
    {'3', &line_timeline::buf_spr,  nullptr                  },
    {'4', &line_timeline::buf_spr,  nullptr                  },
    {'5', &line_timeline::buf_spr,  nullptr                  },
    {'6', &line_timeline::buf_spr,  nullptr                  },
    {'7', &line_timeline::buf_spr,  nullptr                  },
    {'s', &line_timeline::buf_spr,  &cycle_tallies::cnt_vic  },
    {'i', &line_timeline::buf_idle, nullptr                  },
};

// Which entry belongs to each character, worked out when the program is
// built; 0 for a character that is no mark.
struct mark_index {
    unsigned char entry[128];
};

constexpr mark_index index_by_mark() {
    mark_index index{};
    for (std::size_t e = 0; e < sizeof inventory / sizeof inventory[0]; ++e)
        index.entry[static_cast<unsigned char>(inventory[e].mark)] =
            static_cast<unsigned char>(e + 1);
    return index;
}

constexpr mark_index entry_of_mark = index_by_mark();

const mark_entry *find(char mark) {
    const unsigned char c = static_cast<unsigned char>(mark);
    if (c >= sizeof entry_of_mark.entry || entry_of_mark.entry[c] == 0)
        return nullptr;
    return &inventory[entry_of_mark.entry[c] - 1];
}

} // namespace

void put_mark(line_timeline &timeline, int slot, char mark) {
    const mark_entry *entry = find(mark);
    if (entry)
        (timeline.*entry->row)[slot] = mark;
}

void put_counted_mark(line_timeline &timeline, cycle_tallies &tallies, int slot, char mark) {
    const mark_entry *entry = find(mark);
    if (!entry)
        return;
    (timeline.*entry->row)[slot] = mark;
    if (entry->tally)
        ++(tallies.*entry->tally);
}
