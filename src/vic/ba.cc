#include "vic/ba.h"

bool ba_low(const settings &s, int c) {
    const chip_model &m = model_of(s.model);
    for (int n = 0; n < sprite_count; ++n)
        if (sprite_enabled(s, n) && window_position(m, n, c) != outside_window)
            return true;
    return s.badline && c >= badline_ba_first && c <= badline_last;
}
