// The VIC of a whole frame as a run meets it: its registers, the raster, the
// badline condition, the sprites' DMA and the raster compare's latch, each
// cycle's half of the chip made from the registers as the CPU left them.
#pragma once

#include <cstdint>

#include "signal_line.h"
#include "vic/ba.h"
#include "vic/model.h"
#include "vic/watch.h"

// The registers at $d000 to $d02e, repeated every $40 bytes up to $d3ff.
constexpr int vic_register_count = 0x2f;
// Those that the frame's rules name, by n = the address & $3f.
constexpr int vic_ctrl1 = 0x11, vic_raster = 0x12, vic_enable = 0x15, vic_expand_y = 0x17,
              vic_latches = 0x19, vic_mask = 0x1a;
constexpr std::uint16_t vic_first = 0xd000, vic_last = 0xd3ff;

// The lines of a frame: 312 on the 6569, 263 on the 6567R8, 262 on the
// 6567R56A.
constexpr int frame_lines(model_id model) {
    return model == model_id::vic_6569 ? 312 : model == model_id::vic_6567r8 ? 263 : 262;
}

struct frame_vic {
    model_id model;
    int cycles; // in a line
    int lines;  // in a frame
    const sprite_windows *windows;
    // The first of the two cycles in which the VIC compares each sprite's Y
    // with the line: three cycles before sprite 0's pointer cycle.
    int first_check;
    // As the CPU wrote them; $d012's byte is the compare value's low byte.
    std::uint8_t reg[0x40];
    // Where the VIC is: its half of this cycle of this line is made (cycle 0:
    // none of the line yet), in the frame that began frames frames after the
    // first, or after the run's start's once a run has begun.
    int line;
    int cycle;
    int work_at; // the next cycle of the line whose half has work; cycles + 1: none
    long long frames;
    long long line_start; // the position of the line's cycle 0 (frame_position)
    std::uint8_t latches; // $d019's bits 0 to 3
    bool den_seen;        // DEN set in some cycle of line $30 of this frame so far
    // Written in this cycle, for the next half: $d011 in line $30, and a
    // compare value that moved.
    bool den_written;
    bool compare_moved;
    // The IRQ line, low while (latches & $d01a & $0f) is not 0 as a half
    // finds them.
    signal_line irq;
    // The sprites, bit n for sprite n: DMA on, and the expansion flip-flop set.
    std::uint8_t dma;
    std::uint8_t flip_flop;
    std::uint8_t mc[sprite_count];
    std::uint8_t mcbase[sprite_count];
    // Where a run watches the VIC line by line; null where nobody does.
    vic_watch *watch;
};

// The registers as the KERNAL's start-up leaves those a run can tell apart.
struct vic_start {
    std::uint8_t reg[vic_register_count];
};
vic_start kernal_registers();

// The VIC of a frame that began at line 0, cycle 1 with these registers, as
// it is when cycle `cycle` of line `line` is about to begin; watched from
// line 0 on where watch is given.
frame_vic frame_at(model_id model, const vic_start &start, int line, int cycle,
                   vic_watch *watch = nullptr);

// Frames counted anew from the VIC's, as a run's start makes them.
void count_frames_from_here(frame_vic &v);

// The position of a cycle: the cycles counted on from cycle 0 of line 0 of
// the first frame. That of cycle c of the VIC's line, and of its own.
inline long long position_in_line(const frame_vic &v, int c) {
    return v.line_start + c;
}

inline long long frame_position(const frame_vic &v) {
    return position_in_line(v, v.cycle);
}

// The raster counter in the VIC's cycle: the line's number, but in cycle 1
// of line 0, where it still holds the last line's.
inline int raster_counter(const frame_vic &v) {
    return v.line == 0 && v.cycle == 1 ? v.lines - 1 : v.line;
}

// The value the raster compare looks for: $d011's bit 7, then $d012.
inline int compare_value(const frame_vic &v) {
    return (v.reg[vic_ctrl1] & 0x80) << 1 | v.reg[vic_raster];
}

// Whether the raster interrupt can still come: bit 0 of $d01a is set, and
// the latch is set or the compare value is a line of the frame.
inline bool raster_irq_can_come(const frame_vic &v) {
    return (v.reg[vic_mask] & 0x01) && ((v.latches & 0x01) || compare_value(v) < v.lines);
}

// Whether the badline condition holds in the VIC's cycle.
bool badline_condition(const frame_vic &v);

// BA in cycle c of the VIC's line, from its state in its cycle: until the
// next half that has work, the same for every later cycle of the line.
inline bool frame_ba_low(const frame_vic &v, bool badline, int c) {
    return ba_low_in(v.windows->of[c], v.dma, badline, c);
}

// The first cycle from `from`, before `to`, in which BA is low, or in which
// it is high; `to` where there is none.
int first_ba_low(const frame_vic &v, bool badline, int from, int to);
int first_ba_high(const frame_vic &v, bool badline, int from, int to);

// Makes the halves of the VIC's line up to cycle c that have work, from
// the one due on.
void make_halves_to(frame_vic &v, int c);

// Brings the VIC to cycle c of its line: inline, as most calls find no
// half due.
inline void run_vic_to(frame_vic &v, int c) {
    if (v.work_at <= c)
        make_halves_to(v, c);
    if (c > v.cycle)
        v.cycle = c;
}

// Makes the rest of the line, then moves to the next line's start.
void finish_line(frame_vic &v);

// What the CPU reads at a register (n = the address & $3f) in the VIC's
// cycle. Inline, as the registers that change without a write are read
// at every line's start.
inline std::uint8_t vic_read(const frame_vic &v, int n) {
    const int counter = raster_counter(v);
    switch (n) {
    case vic_ctrl1:
        return static_cast<std::uint8_t>((v.reg[n] & 0x7f) | (counter >> 8) << 7);
    case vic_raster:
        return static_cast<std::uint8_t>(counter);
    case 0x13: // no light pen
    case 0x14:
    case 0x1e: // no collisions are modelled
    case 0x1f:
        return 0;
    case 0x16:
        return v.reg[n] | 0xc0;
    case 0x18:
        return v.reg[n] | 0x01;
    case vic_latches:
        return static_cast<std::uint8_t>(v.latches | 0x70 |
                                         ((v.latches & v.reg[vic_mask] & 0x0f) ? 0x80 : 0));
    default:
        if (n == vic_mask || (n >= 0x20 && n < vic_register_count))
            return v.reg[n] | 0xf0;
        return n < vic_register_count ? v.reg[n] : 0xff;
    }
}

// Whether a write to register n only stores its value: every one but those
// of the raster ($d011, $d012), the sprites' enable and Y expansion, the
// latches and their mask, and those that ignore writes. The sprites' Y and
// the rest are looked at in halves that are due in any case.
inline bool plain_register(int n) {
    switch (n) {
    case vic_ctrl1:
    case vic_raster:
    case 0x13:
    case 0x14:
    case vic_enable:
    case vic_expand_y:
    case vic_latches:
    case vic_mask:
    case 0x1e:
    case 0x1f:
        return false;
    default:
        return n < vic_register_count;
    }
}

// What a write of the CPU to register n in cycle c of the VIC's line does:
// the VIC's halves up to that cycle's come first, and where the write has
// work for it, the next cycle's too. Gives the first cycle after the
// write's in which BA may be low or a half is due, as far as the write
// changes them: the line's cycles + 1 where it does not.
int vic_write(frame_vic &v, int c, int n, std::uint8_t value);

// Whether the 6510's port at $01 shows the VIC's registers at $d000: bit 2
// set and bits 0 and 1 not both clear.
constexpr bool registers_shown(std::uint8_t port) {
    return (port & 0x04) != 0 && (port & 0x03) != 0;
}
