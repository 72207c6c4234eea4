#include "vic/ba.h"

const sprite_windows &windows_of(model_id model) {
    static const auto tables = [] {
        struct all {
            sprite_windows of[model_count];
        } t = {};
        for (int id = 0; id < model_count; ++id)
            for (int c = 1; c <= models[id].cycles; ++c)
                for (int n = 0; n < sprite_count; ++n)
                    if (window_position(models[id], n, c) != outside_window)
                        t.of[id].of[c] |= static_cast<std::uint8_t>(1u << n);
        return t;
    }();
    return tables.of[static_cast<int>(model)];
}

bool ba_low(const settings &s, int c) {
    return ba_low_in(windows_of(s.model), static_cast<unsigned>(s.sprites) & 0xffu, s.badline, c);
}
