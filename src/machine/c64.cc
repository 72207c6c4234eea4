#include "machine/c64.h"

#include "machine/kernal.h"

namespace {

// The SID, repeated every 32 bytes: no sound is made. The paddles read $ff
// (none is connected), voice 3's oscillator and envelope 0 (it is never
// played); the write-only registers give the last byte written to the chip.
std::uint8_t read_sid(const c64 &m, int n) {
    switch (n) {
    case 0x19:
    case 0x1a:
        return 0xff;
    case 0x1b:
    case 0x1c:
        return 0;
    default:
        return m.sid_bus;
    }
}

// CIA 2's line looked at for falling edges up to where the chip has come:
// the first not yet taken is the NMI's.
void note_nmi_edges(c64 &m) {
    const long long fall = first_fall_after(m.cia2.line, m.nmi_seen_to);
    if (fall < m.nmi_edge)
        m.nmi_edge = fall;
    if (m.cia2.now > m.nmi_seen_to)
        m.nmi_seen_to = m.cia2.now;
}

// The chip of the I/O area that answers at a: the VIC, the SID, the colour
// RAM, a CIA, or nothing (no cartridge).
enum class io_chip : unsigned char { vic, sid, colour, cia1, cia2, none };

io_chip io_chip_at(std::uint16_t a) {
    return a < 0xd400   ? io_chip::vic
           : a < 0xd800 ? io_chip::sid
           : a < 0xdc00 ? io_chip::colour
           : a < 0xdd00 ? io_chip::cia1
           : a < 0xde00 ? io_chip::cia2
                        : io_chip::none;
}

// A register of the VIC or a CIA under its own address, for a's mirrors:
// the VIC's repeat every $40 bytes, a CIA's every 16.
std::uint16_t register_address(std::uint16_t a) {
    return static_cast<std::uint16_t>(a < 0xd400 ? 0xd000 | (a & 0x3f) : (a & 0xff00) | (a & 0x0f));
}

// A read or write of a CIA's register in the CPU's cycle c: the chip made
// up to it, its lines looked at after.
std::uint8_t read_cia_at(c64 &m, cia &chip, int c, int n) {
    run_cia_to(chip, position_in_line(m.vic, c));
    const std::uint8_t v = read_cia(chip, n);
    note_nmi_edges(m);
    note_earliest_interrupts(m);
    return v;
}

void write_cia_at(c64 &m, cia &chip, int c, int n, std::uint8_t value) {
    run_cia_to(chip, position_in_line(m.vic, c) - (written_before_cycle(n) ? 1 : 0));
    write_cia(chip, n, value);
    note_nmi_edges(m);
    note_earliest_interrupts(m);
}

} // namespace

cia &cia_at(c64 &m, std::uint16_t a) {
    if (io_chip_at(a) == io_chip::cia1)
        return m.cia1;
    return m.cia2;
}

void note_earliest_interrupts(c64 &m) {
    const frame_vic &v = m.vic;
    // The VIC's line changes only in a half, a cycle before the CPU's look
    // sees it, or at a write, which the line's changes show.
    const long long vic = may_be_low(v.irq)          ? 0
                          : (v.reg[vic_mask] & 0x0f) ? position_in_line(v, v.work_at) - 1
                                                     : never;
    const long long cia1 = may_be_low(m.cia1.line) ? 0 : m.cia1.line_earliest;
    m.irq_earliest = vic < cia1 ? vic : cia1;
    m.nmi_earliest = m.nmi_edge < m.cia2.line_earliest ? m.nmi_edge : m.cia2.line_earliest;
    m.earliest_changed = true;
}

c64 board_at(const frame_vic &vic, const board_parts &parts, std::uint8_t direction,
             std::uint8_t data, std::uint16_t *cells) {
    static const rom_set no_roms;
    c64 m = {};
    m.vic = vic;
    const long long now = position_in_line(vic, vic.cycle);
    const long long period = tod_period_of(vic.model);
    m.cia1 = reset_cia(parts.cia, period, now);
    m.cia2 = reset_cia(parts.cia, period, now);
    write_port(m.map.port, false, direction);
    write_port(m.map.port, true, data);
    m.map.roms = parts.roms ? parts.roms : &no_roms;
    m.map.all_runnable = parts.kernal;
    apply_map(m.map, cells);
    if (parts.kernal)
        hook_kernal(m, cells);
    m.nmi_edge = never;
    m.nmi_seen_to = now;
    note_earliest_interrupts(m);
    return m;
}

long long tod_period_of(model_id model) {
    return model == model_id::vic_6569 ? 19705 : 17045; // 985,248 Hz / 50, 1,022,727 Hz / 60
}

std::uint8_t read_io(c64 &m, int c, std::uint16_t a) {
    switch (io_chip_at(a)) {
    case io_chip::vic: // the VIC's half of the cycle comes first
        run_vic_to(m.vic, c);
        break;
    case io_chip::cia1:
        return read_cia_at(m, m.cia1, c, a & 0x0f);
    case io_chip::cia2:
        return read_cia_at(m, m.cia2, c, a & 0x0f);
    default:
        break;
    }
    return peek_io(m, a); // a read of the others has no effects
}

std::uint8_t peek_io(const c64 &m, std::uint16_t a) {
    switch (io_chip_at(a)) {
    case io_chip::vic:
        return vic_read(m.vic, a & 0x3f);
    case io_chip::sid:
        return read_sid(m, a & 0x1f);
    case io_chip::colour:
        return m.colour[a & 0x3ff];
    case io_chip::cia1:
        return peek_cia(m.cia1, a & 0x0f);
    case io_chip::cia2:
        return peek_cia(m.cia2, a & 0x0f);
    case io_chip::none:
        break;
    }
    return 0xff;
}

void store_byte(c64 &m, std::uint16_t *cells, std::uint16_t a, std::uint8_t value) {
    const std::uint16_t cell = cells[a];
    if (cell & port_bit) {
        write_port(m.map.port, a == 1, value);
        apply_map(m.map, cells);
    } else if (cell & next_to_io_bit) { // RAM, which keeps its mark
        cells[a] = next_to_io(value | runnable_bit);
    } else {
        ram_cell(m.map, cells, a) = value | runnable_bit;
    }
}

int write_special(c64 &m, std::uint16_t *cells, int c, std::uint16_t a, std::uint8_t value) {
    const int none = m.vic.cycles + 1;
    if (!(cells[a] & io_bit)) {
        store_byte(m, cells, a, value);
        return none;
    }
    const io_chip chip = io_chip_at(a);
    if (m.vic.watch && (chip == io_chip::vic || chip == io_chip::cia1 || chip == io_chip::cia2))
        note_chip_write(*m.vic.watch, c, register_address(a), value);
    switch (chip) {
    case io_chip::vic: {
        const int n = a & 0x3f;
        const int check_from = vic_write(m.vic, c, n, value);
        // The IRQ line moves with the latches and the mask; the halves that
        // may set a latch, with the raster's registers, matter where the
        // mask lets one through.
        if (n == vic_latches || n == vic_mask || (m.vic.reg[vic_mask] & 0x0f))
            note_earliest_interrupts(m);
        return check_from;
    }
    case io_chip::sid:
        m.sid_bus = value;
        break;
    case io_chip::colour:
        m.colour[a & 0x3ff] = value & 0x0f;
        break;
    case io_chip::cia1:
        write_cia_at(m, m.cia1, c, a & 0x0f, value);
        break;
    case io_chip::cia2:
        write_cia_at(m, m.cia2, c, a & 0x0f, value);
        break;
    case io_chip::none:
        break;
    }
    return none;
}

bool nmi_edge_by(c64 &m, long long poll) {
    if (m.cia2.line_earliest <= poll && m.cia2.now < poll) {
        run_cia_to(m.cia2, poll);
        note_nmi_edges(m);
        note_earliest_interrupts(m);
    }
    return m.nmi_edge <= poll;
}

bool irq_low_at(c64 &m, long long poll) {
    if (m.cia1.line_earliest <= poll && m.cia1.now < poll)
        run_cia_to(m.cia1, poll);
    return low_at(m.vic.irq, poll) || low_at(m.cia1.line, poll);
}

void take_nmi(c64 &m) {
    m.nmi_edge = never;
    note_earliest_interrupts(m);
}

void forget_lines_to(c64 &m, long long poll) {
    forget_changes_to(m.vic.irq, poll);
    forget_changes_to(m.cia1.line, poll);
    note_nmi_edges(m);
    forget_changes_to(m.cia2.line, poll);
    note_earliest_interrupts(m);
}

bool interrupt_can_come(const c64 &m, bool irq_masked) {
    const bool irq = raster_irq_can_come(m.vic) || cia_can_interrupt(m.cia1);
    return (irq && !irq_masked) || cia_can_interrupt(m.cia2) || m.nmi_edge < never;
}
