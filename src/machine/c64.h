// The C64 around the CPU on the frame: the VIC, the two CIAs, the memory
// map, the I/O area, and the interrupt lines the chips pull, as the system
// that answers each access the CPU makes in a cycle.
#pragma once

#include <cstdint>
#include <vector>

#include "cia/cia.h"
#include "machine/map.h"
#include "vic/frame.h"

struct c64 {
    frame_vic vic;
    cia cia1, cia2; // CIA 1's line is part of /IRQ, CIA 2's is /NMI
    memory_map map;
    std::uint8_t colour[0x400]; // four bits a cell
    std::uint8_t sid_bus;       // the last byte written to the SID
    // The NMI's falling edges: the position of the first one not yet
    // taken (never: none), and the position up to which CIA 2's line has
    // been looked at for them.
    long long nmi_edge;
    long long nmi_seen_to;
    // The first positions at which the IRQ (the VIC's line or CIA 1's) and
    // the NMI may be asked for, as the chips' states tell: a line low, or
    // changed since the last look, or a chip not yet brought there that may
    // pull its line by then. Kept as the chips change, and whether they
    // changed since the CPU last took them.
    long long irq_earliest, nmi_earliest;
    bool earliest_changed;
    std::vector<std::uint8_t> printed; // what the program sent to CHROUT
};

// The first of irq_earliest and nmi_earliest as a cycle of the VIC's line, held
// short of what an int holds.
inline int interrupt_cycle(const c64 &m) {
    const long long earliest = m.irq_earliest < m.nmi_earliest ? m.irq_earliest : m.nmi_earliest;
    const long long c = earliest - position_in_line(m.vic, 0);
    return c < (1 << 28) ? static_cast<int>(c) : 1 << 28;
}

// What a board is made of besides the VIC: the CIAs' model, the ROMs that
// show (none: no ROM, RAM in their areas), and whether it is the machine
// as the KERNAL hands it over, where code may start anywhere and the
// KERNAL's entries act (kernal.h).
struct board_parts {
    cia_model cia;
    const rom_set *roms;
    bool kernal;
    bool kernal_image, basic_image; // images given, not the stand-in's
};

// The board about to make the VIC's next cycle: the CIAs as their reset
// leaves them, the port as given, the colour RAM and the SID 0, the map
// shown in cells.
c64 board_at(const frame_vic &vic, const board_parts &parts, std::uint8_t direction,
             std::uint8_t data, std::uint16_t *cells);

// The TOD pin's pulses: 50 Hz on PAL, 60 Hz on NTSC, in the model's cycles.
long long tod_period_of(model_id model);

// What a read of an I/O cell at address a gives in the CPU's cycle c of
// the VIC's line, with its effects.
std::uint8_t read_io(c64 &m, int c, std::uint16_t a);

// What a read would give, without its effects.
std::uint8_t peek_io(const c64 &m, std::uint16_t a);

// What a read of the cell at a would give, without its effects: its byte,
// or its chip's.
inline std::uint8_t peek_cell(const c64 &m, const std::uint16_t *cells, std::uint16_t a) {
    return (cells[a] & io_bit) ? peek_io(m, a) : static_cast<std::uint8_t>(cells[a]);
}

// CIA 1 or CIA 2, as the address a of one of its registers says.
cia &cia_at(c64 &m, std::uint16_t a);

// What a write makes of a cell that no chip answers, the CPU's or a
// loader's: RAM stores (the RAM under a ROM where one shows; next to the
// I/O area keeping its mark), runnable; the port takes it, and the map
// follows.
void store_byte(c64 &m, std::uint16_t *cells, std::uint16_t a, std::uint8_t value);

// A write of the CPU to a cell with io_bit or rom_bit, in its cycle c of
// the VIC's line. Gives the first cycle after it in which BA may be low or a
// half of the VIC is due, as far as the write changes them: the line's
// cycles + 1 where it does not.
int write_special(c64 &m, std::uint16_t *cells, int c, std::uint16_t a, std::uint8_t value);

// Works out irq_earliest and nmi_earliest anew, after the chips changed.
void note_earliest_interrupts(c64 &m);

// The chips brought up to the cycle at position poll, which the VIC's
// halves have reached: whether /NMI fell by then since it was last taken,
// and whether /IRQ (the VIC's line or CIA 1's) was low there.
bool nmi_edge_by(c64 &m, long long poll);
bool irq_low_at(c64 &m, long long poll);

// The NMI has been taken: its edge is no longer due.
void take_nmi(c64 &m);

// After a poll at position poll: no later poll goes back before it.
void forget_lines_to(c64 &m, long long poll);

// Whether an interrupt can still come: the raster's, or a CIA's whose mask
// lets a flag through that a running timer, the alarm or the serial
// register can set; CIA 1's with the I flag clear alone.
bool interrupt_can_come(const c64 &m, bool irq_masked);
