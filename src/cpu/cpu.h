// The 6510 as it runs: its registers, its 64 KiB of memory, and a step that
// makes one instruction's bus accesses cycle by cycle on the charted line or
// on the VIC's frame.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/c64.h"
#include "vic/lines.h"

struct registers {
    std::uint8_t a, x, y, s, p;
    std::uint16_t pc;
};

// The flags of p.
constexpr std::uint8_t flag_c = 0x01, flag_z = 0x02, flag_i = 0x04, flag_d = 0x08, flag_b = 0x10,
                       flag_u = 0x20, flag_v = 0x40, flag_n = 0x80;

// What comes between two instructions: nothing, or the sequence of an
// interrupt through $fffe or through $fffa.
enum class interrupt_kind : unsigned char { none, irq, nmi };

// One cycle on the bus: a read ('R'), a write ('W'), or a read that waits
// for BA ('-'), whose value is none.
struct bus_cycle {
    long long frame; // on the frame, counted from the run's start's; 0 on the charted line
    long long line;
    int cycle;
    std::uint16_t address;
    std::uint8_t value;
    char access;
};

struct machine {
    registers r;
    // The 64 KiB as the CPU sees them, a cell an address: its byte, and
    // runnable_bit where an instruction may start (the bytes the code put
    // there and the bytes the run has written); on the frame, io_bit where
    // a chip answers instead and rom_bit where a ROM shows (map.h).
    std::vector<std::uint16_t> cells;
    // The chart's line and the lines after it; null on the frame.
    const code_lines *lines;
    bool on_frame;
    c64 board; // on the frame: the chips and the map; its VIC is the clock's raster
    int line_cycles;
    machine_cycle at; // the cycle of the next access: on the frame its raster line
    long long origin; // the position at the start
    long long lost;   // the cycles reads waited for BA
    bool stalled;     // whether the read before an indexed write waited for BA
    // BA and the waits of the line at is in, line 0's or a later one's.
    const bool *low;
    const int *wait;
    // Where the cycles go when they are wanted: the bus of the instruction
    // run last; null when nobody looks.
    std::vector<bus_cycle> *bus;
    // Where an RTS or RTI that returns there ends a run, as the KERNAL hands
    // it over (SYS's return); -1: where S is what it was at the start.
    int return_to;
    // With a KERNAL image: its reset did not reach BASIC.
    bool reset_failed;
};

inline std::uint8_t byte_at(const machine &m, std::uint16_t address) {
    return static_cast<std::uint8_t>(m.cells[address]);
}

// The CPU's view of memory from from to to, as reads would give it
// without their effects.
std::vector<std::uint8_t> memory_seen(const machine &m, std::uint16_t from, std::uint16_t to);

// The cycle counted on from cycle 0 of line 0 (of the first frame).
inline long long position(const machine &m) {
    return m.on_frame ? position_in_line(m.board.vic, m.at.cycle)
                      : m.at.line * m.line_cycles + m.at.cycle;
}

// The frame the next access falls in, counted from the run's start's: 0 on
// the charted line.
inline long long frame_of(const machine &m) {
    return m.on_frame ? m.board.vic.frames : 0;
}

// The cycles a run has taken since it started.
inline long long cycles_since(const machine &m) {
    return position(m) - m.origin;
}

// The start of a run on the charted line: memory as the code leaves it, the
// registers given, and cycle start of line 0.
machine machine_for(const std::vector<std::uint8_t> &memory,
                    const std::vector<std::uint8_t> &loaded, const registers &r,
                    const code_lines &lines, int start);

// Where a run on the frame starts, and what it starts with.
struct frame_start {
    model_id model;
    vic_start registers;
    int line;
    int cycle;
    board_parts parts;
    vic_watch *watch; // where the run watches the VIC line by line, from line 0 on
};

// The start of a run on the frame: memory as the code leaves it, with $00 =
// $2f and $01 = $37 where the code puts no byte, the VIC as the frame has
// made it from its line 0 up to the start. As the KERNAL hands the machine
// over, with --kernal: the stand-in's state (machine/kernal.h), or with a
// KERNAL image, the state its reset leaves, run from the start unlisted up
// to BASIC's first call of CHRIN ($ffcf), or without a BASIC image to its
// jump through ($a000); the code is then put in RAM and starts as SYS
// starts it.
machine frame_machine_for(const std::vector<std::uint8_t> &memory,
                          const std::vector<std::uint8_t> &loaded, const registers &r,
                          const frame_start &start);

// How a step ends a run, if it does: an RTS or RTI while S was what it was
// at the start of a run, or a JMP or taken branch to its own address.
enum class step_end : unsigned char { none, returned, trapped };

// Runs the instruction at PC, which must be runnable and no JAM. Each of
// its bus accesses goes through the one read and the one write, where the
// VIC's registers will come in: while BA is low a read waits, as RDY stops
// only reads; a write goes on.
step_end step(machine &m);
