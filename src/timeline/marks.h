// The inventory of marks: the row each mark is written into and the tally it
// raises when it stands in phase 2.
#pragma once

#include <cstddef>
#include <cstdint>

#include "timeline/timeline.h"

struct mark_entry {
    char mark;
    char (line_timeline::*row)[row_size];
    std::int32_t cycle_tallies::*tally; // null for marks that stand in phase 1 only
};

// The report's legend explains every mark but "r".
constexpr mark_entry inventory[] = {
    {'x', &line_timeline::buf_cpu,  &cycle_tallies::cnt_cpu    },
    {'W', &line_timeline::buf_cpu,  &cycle_tallies::cnt_write  },
    {'w', &line_timeline::buf_cpu,  &cycle_tallies::cnt_third  },
    {'*', &line_timeline::buf_cpu,  &cycle_tallies::cnt_blocked},
    {'r', &line_timeline::buf_gfx,  nullptr                    },
    {'g', &line_timeline::buf_gfx,  nullptr                    },
    {'c', &line_timeline::buf_gfx,  &cycle_tallies::cnt_vic    },
    {'0', &line_timeline::buf_spr,  nullptr                    },
    {'1', &line_timeline::buf_spr,  nullptr                    },
    {'2', &line_timeline::buf_spr,  nullptr                    },
    {'3', &line_timeline::buf_spr,  nullptr                    },
    {'4', &line_timeline::buf_spr,  nullptr                    },
    {'5', &line_timeline::buf_spr,  nullptr                    },
    {'6', &line_timeline::buf_spr,  nullptr                    },
    {'7', &line_timeline::buf_spr,  nullptr                    },
    {'s', &line_timeline::buf_spr,  &cycle_tallies::cnt_vic    },
    {'i', &line_timeline::buf_idle, nullptr                    },
};

constexpr int inventory_size = sizeof inventory / sizeof inventory[0];

constexpr bool is_mark(char c) {
    for (const mark_entry &e : inventory)
        // cppcheck-suppress useStlAlgorithm ; C++17's algorithms are not constexpr
        if (e.mark == c)
            return true;
    return false;
}

// The mark's place in the inventory; 0 for a character that is none, which
// the rule tables are checked for when the program is built.
constexpr unsigned char entry_of(char c) {
    for (int e = 0; e < inventory_size; ++e)
        if (inventory[e].mark == c)
            return static_cast<unsigned char>(e);
    return 0;
}

// Writes the entry's mark at the slot's position of the mark's own row.
inline void put_mark(line_timeline &timeline, int slot, const mark_entry &entry) {
    (timeline.*entry.row)[slot] = entry.mark;
}

// For a second-phase mark: writes it as put_mark does and raises the tally
// that belongs to it.
inline void put_counted_mark(line_timeline &timeline, cycle_tallies &tallies, int slot,
                             const mark_entry &entry) {
    put_mark(timeline, slot, entry);
    if (entry.tally)
        ++(tallies.*entry.tally);
}
