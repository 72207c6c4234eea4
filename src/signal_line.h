// An interrupt line that a chip pulls low and the CPU samples: whether it is
// low, and the positions of its last changes, so that a look back into the
// instruction just run finds it as it was there.
#pragma once

#include <climits>
#include <cstring>

// A position, in cycles, that no run reaches.
constexpr long long never = LLONG_MAX / 2;

struct signal_line {
    // More changes than come after the cycle in which the CPU looks at a
    // line, up to the instruction's end (a change for each of the halves
    // and the writes of its last two cycles and the half after them, or
    // one a line while a taken branch waits for BA).
    static constexpr int kept = 8;
    bool low;
    int changes;             // kept in changed, oldest first
    long long changed[kept]; // the positions from which each change holds
};

// Pulls the line low or lets it go, from the cycle at position from on (no
// earlier than its last change). Each change turns the line over.
inline void set_line(signal_line &l, bool low, long long from) {
    if (low == l.low)
        return;
    l.low = low;
    if (l.changes == signal_line::kept) { // the oldest is before every look to come
        std::memmove(l.changed, l.changed + 1, sizeof l.changed[0] * (signal_line::kept - 1));
        --l.changes;
    }
    l.changed[l.changes++] = from;
}

// Whether the line is low in the cycle at position p, one that no more than
// the changes kept come after: the line as it is, turned over by each change
// after p.
inline bool low_at(const signal_line &l, long long p) {
    bool low = l.low;
    for (int k = l.changes - 1; k >= 0 && l.changed[k] > p; --k)
        low = !low;
    return low;
}

// Forgets the changes up to position p, where the CPU looked: no later look
// goes back before it.
inline void forget_changes_to(signal_line &l, long long p) {
    int gone = 0;
    while (gone < l.changes && l.changed[gone] <= p)
        ++gone;
    std::memmove(l.changed, l.changed + gone,
                 sizeof l.changed[0] * static_cast<unsigned>(l.changes - gone));
    l.changes -= gone;
}

// The first position after `after` from which the line went low, as the
// changes kept tell it; never where none did.
inline long long first_fall_after(const signal_line &l, long long after) {
    bool low = l.low != ((l.changes & 1) != 0); // as before the oldest change kept
    for (int k = 0; k < l.changes; ++k) {
        low = !low;
        if (low && l.changed[k] > after)
            return l.changed[k];
    }
    return never;
}

// Whether the line is low or has changed since the last look: a look may
// find it low.
inline bool may_be_low(const signal_line &l) {
    return l.low || l.changes > 0;
}
