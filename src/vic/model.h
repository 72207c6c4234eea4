// The VIC models busgraf charts: what sets one apart is the length of its
// line and its sprite fetch schedule; everything else is the same on all.
#pragma once

constexpr int sprite_count = 8;

enum class model_id : unsigned char { vic_6569, vic_6567r56a, vic_6567r8 };

// Names in place rather than pointers, each of which would be one more
// relocation for the loader in every run of the tool.
struct chip_model {
    char name[9];
    char aliases[2][9]; // empty where there is none
    int cycles;         // in a line
    // The cycle in which the VIC fetches each sprite's pointer, enabled or
    // not. A sprite's three data accesses follow: phase 2 of the pointer
    // cycle and both phases of the next cycle.
    int pointer_cycle[sprite_count];
};

// The 6569 is the PAL chip; the NTSC timings are those of the cycle-exact
// emulators, whose sprite timing is checked against real 6567R8 and 8562
// machines by sprite-steal test programs.
inline constexpr chip_model models[] = {
    {"6569",     {"8565", "pal"},  63, {58, 60, 62, 1, 3, 5, 7, 9} },
    {"6567r56a", {"ntsc-old", ""}, 64, {59, 61, 63, 1, 3, 5, 7, 9} },
    {"6567r8",   {"8562", "ntsc"}, 65, {59, 61, 63, 65, 2, 4, 6, 8}},
};

constexpr int model_count = sizeof models / sizeof models[0];
static_assert(model_count == static_cast<int>(model_id::vic_6567r8) + 1 &&
                  models[static_cast<int>(model_id::vic_6569)].cycles == 63 &&
                  models[static_cast<int>(model_id::vic_6567r56a)].cycles == 64 &&
                  models[static_cast<int>(model_id::vic_6567r8)].cycles == 65,
              "a model for every model_id, in its order");

// The longest line of any model.
constexpr int max_line_cycles = 65;
static_assert(models[0].cycles <= max_line_cycles && models[1].cycles <= max_line_cycles &&
                  models[2].cycles == max_line_cycles && model_count == 3,
              "max_line_cycles is the longest line of the models");

constexpr const chip_model &model_of(model_id id) {
    return models[static_cast<int>(id)];
}

// Finds a model by its name or an alias, matched exactly. False when there
// is none of that name.
bool find_model(const char *name, model_id &id);

// A cycle a few either side of the line, counted around it: the cycle before
// cycle 1 is the last, and the one after the last is cycle 1.
constexpr int around(int cycle, int cycles) {
    if (cycle < 1)
        return cycle + cycles;
    if (cycle > cycles)
        return cycle - cycles;
    return cycle;
}

// Fixed on every model: refresh in phase 1 of cycles 11 to 15, "g" accesses
// in 16 to 55; a badline's "c" accesses take phase 2 of cycles 15 to 54, and
// the VIC holds BA low from three cycles before the first of them.
constexpr int refresh_first = 11;
constexpr int refresh_last = 15;
constexpr int g_first = 16;
constexpr int g_last = 55;
constexpr int badline_ba_first = 12;
constexpr int badline_c_first = 15;
constexpr int badline_last = 54;
