// The C64's memory map as the 6510's port chooses it: the port at $00 and
// $01, and what the CPU finds in each area: RAM, BASIC, the KERNAL, the
// character ROM or the I/O area.
#pragma once

#include <cstdint>
#include <vector>

// A cell of the CPU's view of memory: what a read there gives in its low
// byte, and flags, so that an access has all with one look.
constexpr std::uint16_t runnable_bit = 0x100; // an instruction may start here
constexpr std::uint16_t io_bit = 0x200;       // a chip answers: reads and writes go to it
constexpr std::uint16_t rom_bit = 0x400;      // a ROM shows: a write goes to the RAM under it
constexpr std::uint16_t port_bit = 0x800;     // the port: a read gives the byte, a write goes to it
constexpr std::uint16_t hook_bit =
    0x1000; // the stand-in KERNAL acts where an instruction starts here
// $cffe and $cfff while the I/O area shows: the bytes of an instruction
// that starts there may be in it.
constexpr std::uint16_t next_to_io_bit = 0x2000;
// An instruction may start here, in place of runnable_bit, but not as a
// plain one: the hooks, code in the I/O area or next to it.
constexpr std::uint16_t runnable_with_care_bit = 0x4000;

// The ROM images, each exactly its size; empty where none is given.
struct rom_set {
    std::vector<std::uint8_t> basic;   // 8 KiB at $a000
    std::vector<std::uint8_t> kernal;  // 8 KiB at $e000
    std::vector<std::uint8_t> chargen; // 4 KiB at $d000
};

// The port: the direction register ($00) and the data register ($01) as
// written, and bits 3, 6 and 7 of the pins, which keep the value last
// driven where they are inputs.
struct cpu_port {
    std::uint8_t direction, data, kept;
};

// The areas that the port banks: BASIC's, the I/O area's and the KERNAL's.
enum class bank : unsigned char { ram, rom, io };

struct memory_map {
    cpu_port port;
    const rom_set *roms;
    bool all_runnable; // as the KERNAL hands the machine over: code may start anywhere
    // The ROMs' addresses where the machine acts as an instruction starts.
    const std::uint16_t *hooks;
    int hook_count;
    bank basic_area, io_area, kernal_area;
    // The RAM's cells where a bank hides them: $a000-$bfff, $d000-$dfff and
    // $e000-$ffff, one after the other.
    std::vector<std::uint16_t> under;
};

// What a read of $00 or $01 gives: the direction register; the data
// register's output bits, and as inputs bits 0, 1, 2 and 4 high, bit 5 low
// and bits 3, 6 and 7 as last driven.
std::uint8_t read_port(const cpu_port &p, bool data);

// A write to $00 (data false) or $01.
void write_port(cpu_port &p, bool data, std::uint8_t value);

// LORAM, HIRAM and CHAREN in bits 0 to 2, as the pins give them: an input
// is pulled high.
int map_bits(const cpu_port &p);

// Shows in cells the banks that the port now chooses, keeping the RAM that
// a bank hides in under, and the port's own cells as the chip's. The
// first call makes the whole map; later ones change what has changed.
void apply_map(memory_map &m, std::uint16_t *cells);

// A RAM cell marked as next to the I/O area, and as plain RAM again.
std::uint16_t next_to_io(std::uint16_t cell);
std::uint16_t plain_ram(std::uint16_t cell);

// Gives the map its hooks, marked where their ROMs show now and as they
// show from then on.
void set_hooks(memory_map &m, std::uint16_t *cells, const std::uint16_t *hooks, int count);

// Where cell a of a bank's area keeps its RAM in under.
std::size_t under_index(std::uint16_t a);

// The cell of RAM at address a, shown or hidden, that a write under a ROM
// reaches.
std::uint16_t &ram_cell(memory_map &m, std::uint16_t *cells, std::uint16_t a);
