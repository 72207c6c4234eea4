#include "vic/first_phase.h"

// The cases never meet: the sprites' cycles lie outside the refresh and "g"
// runs on every model.
char first_phase_mark(const settings &s, int c) {
    if (c >= refresh_first && c <= refresh_last)
        return 'r';
    if (c >= g_first && c <= g_last)
        return 'g';
    const chip_model &m = model_of(s.model);
    for (int n = 0; n < sprite_count; ++n) {
        if (c == m.pointer_cycle[n])
            return static_cast<char>('0' + n);
        if (c == around(m.pointer_cycle[n] + 1, m.cycles))
            return sprite_enabled(s, n) ? 's' : 'i';
    }
    return 'i';
}

void classify_first_phase(int slot, const settings &s, line_timeline &timeline) {
    if (slot % 2 != 0 || slot < first_slot || slot >= slots_of(model_of(s.model).cycles))
        return;
    put_mark(timeline, slot, first_phase_mark(s, slot / 2));
}
