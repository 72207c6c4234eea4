#include "vic/frame.h"

#include <cstring>

namespace {

constexpr std::uint8_t den = 0x10;
constexpr int den_line = 0x30, first_badline = 0x30, last_badline = 0xf7;
// MC takes MCBASE's value here, and MCBASE MC's.
constexpr int mc_load_cycle = 58, mcbase_cycle = 16, crunch_cycle = 15;

// On every model the sprites' cycles come in the order 16, the two checks
// (three and two cycles before sprite 0's pointer cycle), 58.
constexpr bool sprite_cycles_in_order(const chip_model &m) {
    return m.pointer_cycle[0] - 3 > mcbase_cycle && m.pointer_cycle[0] - 2 < mc_load_cycle;
}
static_assert(model_count == 3 && sprite_cycles_in_order(models[0]) &&
                  sprite_cycles_in_order(models[1]) && sprite_cycles_in_order(models[2]),
              "next_work takes the sprites' cycles in this order");

std::uint8_t bit(int n) {
    return static_cast<std::uint8_t>(1u << n);
}

// While no sprite is enabled or has DMA, the sprites' cycles have nothing
// to do: with DMA off, MC and MCBASE are 63 alike.
bool sprites_idle(const frame_vic &v) {
    return (v.reg[vic_enable] | v.dma) == 0;
}

// The raster compare: in the line's first cycle (the second in line 0,
// where the counter is reset a cycle late), and in the cycle after a write
// to $d011 or $d012, when the counter holds the compare value.
void compare_raster(frame_vic &v) {
    const bool line_start = v.cycle == (v.line == 0 ? 2 : 1);
    if ((line_start || v.compare_moved) && raster_counter(v) == compare_value(v))
        v.latches |= 0x01;
    v.compare_moved = false;
}

// DEN is recorded in any cycle of line $30 in which the VIC sees it set;
// a frame starts with no record.
void record_den(frame_vic &v) {
    if (v.line == 0 && v.cycle == 1)
        v.den_seen = false;
    if (v.line == den_line && (v.reg[vic_ctrl1] & den))
        v.den_seen = true;
}

// The sprites' DMA and counters in the VIC's half of its cycle, in the
// chip's order: the flip-flops of the Y-expanded sprites with DMA turn over
// in the first check cycle, before its check; each check may turn a
// sprite's DMA on; MC is loaded in cycle 58 and MCBASE in cycle 16, after
// which a sprite with all its 63 bytes fetched stops.
void run_sprites(frame_vic &v) {
    const int check = v.first_check;
    const int c = v.cycle;
    if (c == check)
        v.flip_flop ^= v.dma & v.reg[vic_expand_y];
    if (c == check || c == check + 1)
        for (int n = 0; n < sprite_count; ++n) {
            const std::uint8_t b = bit(n);
            if ((v.dma & b) || !(v.reg[vic_enable] & b) || v.reg[1 + 2 * n] != (v.line & 0xff))
                continue;
            v.dma |= b;
            v.mcbase[n] = 0;
            if (v.reg[vic_expand_y] & b)
                v.flip_flop &= static_cast<std::uint8_t>(~b);
        }
    // A sprite's three data accesses, each moving MC on, come in its pointer
    // cycle, from cycle 58 to the next line's cycle 9, where its DMA cannot
    // change and nothing looks at MC: they are counted here with the load.
    if (c == mc_load_cycle)
        for (int n = 0; n < sprite_count; ++n)
            v.mc[n] = static_cast<std::uint8_t>((v.mcbase[n] + ((v.dma & bit(n)) ? 3 : 0)) & 63);
    if (c == mcbase_cycle)
        for (int n = 0; n < sprite_count; ++n) {
            if (v.flip_flop & bit(n))
                v.mcbase[n] = v.mc[n];
            if (v.mcbase[n] == 63)
                v.dma &= static_cast<std::uint8_t>(~bit(n));
        }
}

// The IRQ line as the latches and the mask now give it, from the cycle at
// position p on.
void set_irq(frame_vic &v, long long p) {
    set_line(v.irq, (v.latches & v.reg[vic_mask] & 0x0f) != 0, p);
}

// The VIC's half of cycle c of its line.
void make_half(frame_vic &v, int c) {
    v.cycle = c;
    compare_raster(v);
    set_irq(v, frame_position(v));
    record_den(v);
    v.den_written = false;
    run_sprites(v);
    if (v.watch)
        take_sample(v, c);
}

// The first cycle after the VIC's in its line whose half has work to do,
// the line's cycles + 1 where none has: the line's first where it compares
// or records (and line 0's second), the one after a write it has work for,
// and the sprites' cycles while any sprite is enabled or has DMA.
int next_work(const frame_vic &v) {
    const int from = v.cycle + 1;
    if (v.den_written || v.compare_moved)
        return from;
    // The line's first half has work in line 0, in line $30 and where the
    // counter meets the compare value.
    if (from == 1 && (v.line == 0 || v.line == den_line || v.line == compare_value(v)))
        return 1;
    if (v.line == 0 && from == 2)
        return 2;
    if (sprites_idle(v))
        return v.cycles + 1;
    // In the line's order: 16, the two checks, 58.
    const bool dma = v.dma != 0;
    if (dma && from <= mcbase_cycle)
        return mcbase_cycle;
    if (from <= v.first_check + 1)
        return from <= v.first_check ? v.first_check : v.first_check + 1;
    return dma && from <= mc_load_cycle ? mc_load_cycle : v.cycles + 1;
}

// What a write to register n does to the VIC.
void store_register(frame_vic &v, int n, std::uint8_t value) {
    switch (n) {
    case vic_ctrl1:
    case vic_raster: {
        const int before = compare_value(v);
        v.reg[n] = value;
        // The next half compares a compare value that moved, and records
        // DEN written in line $30. Within the line the counter holds the
        // line's number there, so only a value moved to it is worth that.
        v.den_written = v.den_written || (n == vic_ctrl1 && v.line == den_line);
        const bool moved = compare_value(v) != before;
        v.compare_moved =
            v.compare_moved || (moved && (v.cycle == v.cycles || compare_value(v) == v.line));
        return;
    }
    case vic_expand_y:
        // A sprite whose expansion is cleared while its flip-flop is clear
        // has it set at once; in cycle 15 its MC is then crunched from MC
        // and MCBASE.
        for (int s = 0; s < sprite_count; ++s) {
            const std::uint8_t b = bit(s);
            if ((value & b) || (v.flip_flop & b))
                continue;
            v.flip_flop |= b;
            if (v.cycle == crunch_cycle)
                v.mc[s] = static_cast<std::uint8_t>((v.mcbase[s] & v.mc[s] & 0x2a) |
                                                    ((v.mcbase[s] | v.mc[s]) & 0x15));
        }
        v.reg[n] = value;
        return;
    case vic_latches:
        v.latches &= static_cast<std::uint8_t>(~value & 0x0f);
        return;
    case 0x13:
    case 0x14:
    case 0x1e:
    case 0x1f:
        return;
    default:
        if (n < vic_register_count)
            v.reg[n] = value;
    }
}

} // namespace

vic_start kernal_registers() {
    vic_start s = {};
    s.reg[vic_ctrl1] = 0x9b;
    s.reg[vic_raster] = 0x37;
    s.reg[0x16] = 0x08;
    s.reg[0x18] = 0x14;
    s.reg[0x20] = 0x0e;
    s.reg[0x21] = 0x06;
    return s;
}

frame_vic frame_at(model_id model, const vic_start &start, int line, int cycle, vic_watch *watch) {
    frame_vic v = {};
    v.model = model;
    v.cycles = model_of(model).cycles;
    v.lines = frame_lines(model);
    v.windows = &windows_of(model);
    v.first_check = model_of(model).pointer_cycle[0] - 3;
    std::memcpy(v.reg, start.reg, sizeof start.reg);
    v.flip_flop = 0xff;
    std::memset(v.mc, 63, sizeof v.mc);
    std::memset(v.mcbase, 63, sizeof v.mcbase);
    v.work_at = 1;
    v.watch = watch;
    if (watch) {
        watch->vertical_border = true; // as the border stands before line 0's checks
        watch->main_border = true;
        open_line(v);
    }
    while (v.line < line)
        finish_line(v);
    run_vic_to(v, cycle - 1);
    return v;
}

bool badline_condition(const frame_vic &v) {
    return v.line >= first_badline && v.line <= last_badline && v.den_seen &&
           (v.line & 7) == (v.reg[vic_ctrl1] & 7);
}

void make_halves_to(frame_vic &v, int c) {
    while (v.work_at <= c) {
        make_half(v, v.work_at);
        v.work_at = next_work(v);
    }
}

void finish_line(frame_vic &v) {
    run_vic_to(v, v.cycles);
    if (v.watch)
        close_line(v, v.cycles);
    v.cycle = 0;
    v.line_start += v.cycles;
    if (++v.line == v.lines) {
        v.line = 0;
        ++v.frames;
    }
    if (v.watch)
        open_line(v);
    v.work_at = next_work(v);
}

void count_frames_from_here(frame_vic &v) {
    v.frames = 0;
    if (v.watch)
        v.watch->line.frame = 0;
}

int vic_write(frame_vic &v, int c, int n, std::uint8_t value) {
    run_vic_to(v, c); // the VIC's half of the cycle comes first
    const bool plain = plain_register(n);
    if (plain)
        v.reg[n] = value;
    else
        store_register(v, n, value);
    if (v.watch && shown_in_sample(n))
        take_sample(v, c + 1);
    if (plain)
        return v.cycles + 1;
    if (n == vic_raster && !v.compare_moved)
        return v.cycles + 1; // a compare value that the counter cannot meet in this line
    if (n == vic_latches || n == vic_mask)
        set_irq(v, frame_position(v) + 1); // the IRQ line changes from the next cycle
    // A write the next half has work for brings it due; $d015 the sprites' cycles.
    if (n == vic_enable)
        v.work_at = next_work(v);
    else if ((v.den_written || v.compare_moved) && v.cycle < v.cycles)
        v.work_at = v.cycle + 1;
    if (v.cycle == v.cycles)
        return v.cycles + 1; // the next line's first half comes with the line
    // The next half acts on the registers as this write leaves them, and
    // nothing comes between: it is made now.
    run_vic_to(v, v.cycle + 1);
    return first_ba_low(v, badline_condition(v), v.cycle, v.work_at);
}

int first_ba_low(const frame_vic &v, bool badline, int from, int to) {
    if (v.dma == 0) { // a badline's cycles alone
        const int first = from > badline_ba_first ? from : badline_ba_first;
        return badline && first <= badline_last && first < to ? first : to;
    }
    int c = from;
    while (c < to && !frame_ba_low(v, badline, c))
        ++c;
    return c;
}

int first_ba_high(const frame_vic &v, bool badline, int from, int to) {
    if (v.dma == 0)
        return frame_ba_low(v, badline, from) ? (to < badline_last + 1 ? to : badline_last + 1)
                                              : from;
    int c = from;
    while (c < to && frame_ba_low(v, badline, c))
        ++c;
    return c;
}
