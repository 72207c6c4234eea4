#include "machine/map.h"

namespace {

// The areas a bank may cover, with where each keeps its RAM in under.
struct area {
    std::uint16_t first;
    unsigned size;
    std::size_t under_at;
};
constexpr area basic_area = {0xa000, 0x2000, 0};
constexpr area io_area = {0xd000, 0x1000, 0x2000};
constexpr area kernal_area = {0xe000, 0x2000, 0x3000};
constexpr std::size_t under_size = 0x5000;

constexpr std::uint8_t inputs_high = 0x17; // bits 0, 1, 2 and 4 as inputs; bit 5 reads 0
constexpr std::uint8_t kept_bits = 0xc8;   // bits 3, 6 and 7

// The banks the map bits choose where the ROMs are there to show.
bank basic_bank(int bits, const rom_set &roms) {
    return (bits & 3) == 3 && !roms.basic.empty() ? bank::rom : bank::ram;
}

bank kernal_bank(int bits, const rom_set &roms) {
    return (bits & 2) && !roms.kernal.empty() ? bank::rom : bank::ram;
}

// $d000-$dfff: RAM where LORAM and HIRAM are both clear; else the I/O area
// where CHAREN is set, the character ROM where it is not.
bank io_bank(int bits, const rom_set &roms) {
    if ((bits & 3) == 0)
        return bank::ram;
    if (bits & 4)
        return bank::io;
    return roms.chargen.empty() ? bank::ram : bank::rom;
}

// The hooks of area a, which shows its ROM: where an instruction starts
// with care.
void mark_hooks(const memory_map &m, std::uint16_t *cells, const area &a) {
    for (int h = 0; h < m.hook_count; ++h)
        if (m.hooks[h] >= a.first && static_cast<unsigned>(m.hooks[h] - a.first) < a.size)
            cells[m.hooks[h]] = static_cast<std::uint16_t>((cells[m.hooks[h]] & 0xff) | rom_bit |
                                                           hook_bit | runnable_with_care_bit);
}

// Puts area a's bank b in cells, where it showed was before.
void show(memory_map &m, std::uint16_t *cells, const area &a, bank was, bank b,
          const std::vector<std::uint8_t> &rom) {
    if (b == was)
        return;
    std::uint16_t *const first = cells + a.first;
    std::uint16_t *const ram = m.under.data() + a.under_at;
    if (was == bank::ram)
        for (unsigned k = 0; k < a.size; ++k)
            ram[k] = first[k];
    // Code may start in the I/O area as the KERNAL hands the machine over,
    // with care, as the chips give its bytes.
    const std::uint16_t runnable = m.all_runnable ? runnable_with_care_bit : 0;
    for (unsigned k = 0; k < a.size; ++k) {
        if (b == bank::ram)
            first[k] = ram[k];
        else if (b == bank::io)
            first[k] = io_bit | runnable;
        else
            first[k] = static_cast<std::uint16_t>(rom[k] | rom_bit | runnable_bit);
    }
    if (b == bank::rom)
        mark_hooks(m, cells, a);
}

} // namespace

std::uint16_t next_to_io(std::uint16_t cell) {
    const std::uint16_t runnable =
        (cell & (runnable_bit | runnable_with_care_bit)) ? runnable_with_care_bit : 0;
    return static_cast<std::uint16_t>((cell & 0xff) | runnable | next_to_io_bit);
}

std::uint16_t plain_ram(std::uint16_t cell) {
    const std::uint16_t runnable =
        (cell & (runnable_bit | runnable_with_care_bit)) ? runnable_bit : 0;
    return static_cast<std::uint16_t>((cell & 0xff) | runnable);
}

void set_hooks(memory_map &m, std::uint16_t *cells, const std::uint16_t *hooks, int count) {
    m.hooks = hooks;
    m.hook_count = count;
    if (m.basic_area == bank::rom)
        mark_hooks(m, cells, basic_area);
    if (m.kernal_area == bank::rom)
        mark_hooks(m, cells, kernal_area);
}

std::uint8_t read_port(const cpu_port &p, bool data) {
    if (!data)
        return p.direction;
    const std::uint8_t inputs = static_cast<std::uint8_t>(inputs_high | (p.kept & kept_bits));
    return static_cast<std::uint8_t>((p.data & p.direction) | (inputs & ~p.direction));
}

void write_port(cpu_port &p, bool data, std::uint8_t value) {
    (data ? p.data : p.direction) = value;
    p.kept = static_cast<std::uint8_t>((p.kept & ~p.direction) | (p.data & p.direction));
}

int map_bits(const cpu_port &p) {
    return (p.data | ~p.direction) & 7;
}

std::size_t under_index(std::uint16_t a) {
    return a >= kernal_area.first ? kernal_area.under_at + (a - kernal_area.first)
           : a >= io_area.first   ? io_area.under_at + (a - io_area.first)
                                  : basic_area.under_at + (a - basic_area.first);
}

void apply_map(memory_map &m, std::uint16_t *cells) {
    if (m.under.empty()) { // the first map: everything RAM so far
        m.under.assign(under_size, 0);
        m.basic_area = m.io_area = m.kernal_area = bank::ram;
    }
    const int bits = map_bits(m.port);
    const rom_set &roms = *m.roms;
    const bank basic = basic_bank(bits, roms), io = io_bank(bits, roms),
               kernal = kernal_bank(bits, roms);
    show(m, cells, basic_area, m.basic_area, basic, roms.basic);
    show(m, cells, io_area, m.io_area, io, roms.chargen);
    show(m, cells, kernal_area, m.kernal_area, kernal, roms.kernal);
    m.basic_area = basic;
    m.io_area = io;
    m.kernal_area = kernal;
    for (unsigned a = io_area.first - 2; a < io_area.first; ++a)
        cells[a] = io == bank::io ? next_to_io(cells[a]) : plain_ram(cells[a]);
    const std::uint16_t runnable = m.all_runnable ? runnable_bit : 0;
    cells[0] = read_port(m.port, false) | port_bit | runnable;
    cells[1] = read_port(m.port, true) | port_bit | runnable;
}

// cppcheck-suppress constParameter ; the cell it gives is written through
std::uint16_t &ram_cell(memory_map &m, std::uint16_t *cells, std::uint16_t a) {
    const bank b = a >= kernal_area.first                                            ? m.kernal_area
                   : a >= io_area.first                                              ? m.io_area
                   : a >= basic_area.first && a < basic_area.first + basic_area.size ? m.basic_area
                                                                                     : bank::ram;
    return b == bank::ram ? cells[a] : m.under[under_index(a)];
}
