// The 6526 CIA as the C64 has two of them: its ports, its two timers and
// their outputs on port B, the time-of-day clock, the serial register and
// the interrupt control register with the line it pulls, cycle by cycle as
// the chip's pipeline moves.
#pragma once

#include <cstdint>

#include "signal_line.h"

// The 6526 of the C64-I, or the 6526A and later (the field's 8521), whose
// interrupt comes a cycle earlier.
enum class cia_model : unsigned char { old_6526, new_6526a };

// The registers, by n = the address & $0f.
constexpr int cia_pra = 0x0, cia_prb = 0x1, cia_ddra = 0x2, cia_ddrb = 0x3, cia_ta_low = 0x4,
              cia_ta_high = 0x5, cia_tb_low = 0x6, cia_tb_high = 0x7, cia_tod_tenths = 0x8,
              cia_tod_hours = 0xb, cia_sdr = 0xc, cia_icr = 0xd, cia_cra = 0xe, cia_crb = 0xf;

// The time of day in BCD: tenths, seconds, minutes, and the hours with bit 7
// for PM.
struct tod_time {
    std::uint8_t part[4];
};

struct cia {
    cia_model model;
    long long tod_period; // cycles from one pulse of the TOD pin to the next
    // The ports as written, and the timers' latches and counters.
    std::uint8_t pra, prb, ddra, ddrb;
    std::uint16_t latch_a, latch_b;
    std::uint16_t timer_a, timer_b;
    std::uint8_t cra, crb; // as written, but the strobe of bit 4; START ends with a one-shot
    // The interrupt control register: the flags set, the mask, and whether
    // a flag the mask lets through pulls the line (the read's bit 7).
    std::uint8_t flags, mask;
    bool asserted;
    // Port B's bits 6 and 7 from the timers: the flip-flops that an
    // underflow turns over, and the pulse of an underflow's cycle.
    bool toggle_a, toggle_b;
    bool pulse_a, pulse_b;
    // The pipeline: each cycle its stages move on by one, and feed, the
    // inputs that hold while the registers say so, enters its first.
    std::uint32_t delay, feed;
    // The serial register, shifted out a bit every two of timer A's
    // underflows: the halves of bits left, and a byte written for after.
    std::uint8_t sdr, shifting;
    int halves_left;
    bool sdr_waiting;
    // The clock, its alarm and what a read of the hours latched; whether a
    // write of the hours stopped it, the latch held, and the pulses of
    // this tenth so far, the next at next_pulse.
    tod_time tod, alarm, latched;
    bool tod_stopped, tod_latched;
    int pulses;
    long long next_pulse;
    signal_line line; // /IRQ on CIA 1, /NMI on CIA 2
    // The first position from which the line may be low, as far as the
    // chip's state tells: now where it is low or about to be, a long way off
    // where no flag the mask lets through can come. Kept as the state
    // changes.
    long long line_earliest;
    long long now; // the last cycle the chip has made
};

// The chip after its reset, in the cycle at position now: ports as inputs,
// timers stopped with their latches and counters $ffff, the clock at
// 01:00:00.0 AM and running.
cia reset_cia(cia_model model, long long tod_period, long long now);

// Makes the chip's cycles up to and including the one at position p.
void run_cia_to(cia &c, long long p);

// The same, a cycle at a time: the fast one's slow twin, for the tests.
void step_cia_to(cia &c, long long p);

// What the CPU reads at register n in the chip's cycle now, the reading's
// own effects included (the ICR's flags cleared, the hours latched).
std::uint8_t read_cia(cia &c, int n);

// What a read would give, without its effects.
std::uint8_t peek_cia(const cia &c, int n);

// What a write of the CPU to register n in the chip's cycle now does.
void write_cia(cia &c, int n, std::uint8_t value);

// The CPU's access in a cycle comes after the chip's work in it: a read
// sees the cycle's count, and a write acts from the next cycle on. But a
// timer's latch is written in time for the reload of its own cycle: for
// registers 4-7 the chip's cycle comes after the write.
bool written_before_cycle(int n);

// Whether a flag that the mask lets through can still come: a running
// timer, the clock's alarm, the serial register shifting.
bool cia_can_interrupt(const cia &c);

// The pins of port B, the timers' outputs on bits 6 and 7 included.
std::uint8_t cia_port_b(const cia &c);
