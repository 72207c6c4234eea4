#include "timeline/marks.h"

namespace {

// Which entry belongs to each character, worked out when the program is
// built so that a mark costs one lookup.
struct mark_index {
    unsigned char entry[128];
};

constexpr mark_index index_by_mark() {
    mark_index index{};
    for (std::size_t e = 0; e < sizeof inventory / sizeof inventory[0]; ++e)
        index.entry[static_cast<unsigned char>(inventory[e].mark)] = static_cast<unsigned char>(e);
    return index;
}

constexpr mark_index entry_of_mark = index_by_mark();

const mark_entry &entry_for(char mark) {
    return inventory[entry_of_mark.entry[static_cast<unsigned char>(mark) & 0x7f]];
}

} // namespace

void put_mark(line_timeline &timeline, int slot, char mark) {
    (timeline.*entry_for(mark).row)[slot] = mark;
}

void put_counted_mark(line_timeline &timeline, cycle_tallies &tallies, int slot, char mark) {
    const mark_entry &entry = entry_for(mark);
    (timeline.*entry.row)[slot] = mark;
    if (entry.tally)
        ++(tallies.*entry.tally);
}
