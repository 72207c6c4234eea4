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

constexpr bool is_mark(char c) {
    for (const mark_entry &e : inventory)
        if (e.mark == c)
            return true;
    return false;
}

// Writes the mark at the slot's position of the mark's own row. Only marks
// of the inventory reach it: the rule tables are checked when the program is
// built.
void put_mark(line_timeline &timeline, int slot, char mark);

// For a second-phase mark: writes it as put_mark does and raises the tally
// that belongs to it.
void put_counted_mark(line_timeline &timeline, cycle_tallies &tallies, int slot, char mark);
