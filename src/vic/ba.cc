/*
 * Finds the sprites whose windows hold a cycle, worked out afresh for one line's BA or read from
 * tables built on the first call.
 */
#include "vic/ba.h"

// On the 6569, cycle 61 with `of` 0xff gives 0x0e: sprites 1, 2 and 3.
unsigned sprites_in_window(const chip_model &m, unsigned of, int c) {
    unsigned in = 0;
    for (int n = 0; n < sprite_count; ++n)
        if (((of >> n) & 1) && window_position(m, n, c) != outside_window)
            in |= 1u << n;
    return in;
}

const sprite_windows &windows_of(model_id model) {
    static const auto tables = [] {
        struct all {
            sprite_windows of[model_count];
        } t = {};
        // Entry 0 and the entries past a model's last cycle stay zero.
        for (int id = 0; id < model_count; ++id)
            for (int c = 1; c <= models[id].cycles; ++c)
                t.of[id].of[c] = static_cast<std::uint8_t>(sprites_in_window(models[id], 0xff, c));
        return t;
    }();
    return tables.of[static_cast<int>(model)];
}

bool ba_low(const settings &s, int c) {
    const unsigned enabled = static_cast<unsigned>(s.sprites) & 0xffu;
    return ba_low_in(sprites_in_window(model_of(s.model), enabled, c), enabled, s.badline, c);
}
