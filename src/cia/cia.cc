#include "cia/cia.h"

#include <algorithm>

namespace {

// The pipeline's stages. A timer's count signal enters at stage 0 and
// decrements the counter in stage 3; the underflow is looked for where
// stage 2 holds. A load (forced, or after an underflow) acts in stage 1; a
// one-shot stops the timer where its bit holds in stage 0 in this cycle or
// the last; the interrupt of the old chip pulls the line in stage 1.
enum : std::uint32_t {
    count_a0 = 1u << 0,
    count_a1 = 1u << 1,
    count_a2 = 1u << 2,
    count_a3 = 1u << 3,
    count_b0 = 1u << 4,
    count_b1 = 1u << 5,
    count_b2 = 1u << 6,
    count_b3 = 1u << 7,
    load_a0 = 1u << 8,
    load_a1 = 1u << 9,
    load_b0 = 1u << 10,
    load_b1 = 1u << 11,
    oneshot_a0 = 1u << 12,
    oneshot_b0 = 1u << 14,
    interrupt0 = 1u << 16,
    interrupt1 = 1u << 17,
};

// The stages that the one before moves into; the first of each only feed or
// a write sets.
constexpr std::uint32_t moved_stages = count_a1 | count_a2 | count_a3 | count_b1 | count_b2 |
                                       count_b3 | load_a1 | load_b1 | interrupt1;

// CRB's input: timer A's underflows (bits 6-5 %10), or those while CNT is
// high (%11), as it always is with nothing connected.
bool counts_underflows_of_a(std::uint8_t crb) {
    return (crb & 0x41) == 0x41;
}

// A control register's START with φ2 as the input: bit 0 set, bit 5 clear
// (CRB: bits 6-5 clear).
bool counts_phi2(std::uint8_t cr, std::uint8_t input_bits) {
    return (cr & (0x01 | input_bits)) == 0x01;
}

void assert_line(cia &c, long long from) {
    c.asserted = true;
    set_line(c.line, true, from);
}

// A flag that the mask lets through pulls the line: the new chip's in the
// stage after, the old chip's a stage later. Raised in the chip's own cycle,
// which looks at the line's stage after the flags, the new chip's pulls it
// in that cycle and the old chip's in the next; after a write of the CPU,
// each a cycle later.
void request_line(cia &c) {
    if (!c.asserted)
        c.delay |= c.model == cia_model::new_6526a ? interrupt1 : interrupt0;
}

void raise(cia &c, std::uint8_t flags) {
    c.flags |= flags;
    if (flags & c.mask)
        request_line(c);
}

std::uint8_t bcd_next(std::uint8_t v) {
    return static_cast<std::uint8_t>((v & 0x0f) == 9 ? (v & 0xf0) + 0x10 : v + 1);
}

// A tenth more: the seconds and minutes from 59 to 00, the hours from 11
// to 12 turning AM and PM over, and from 12 to 1.
void tick(tod_time &t) {
    if (t.part[0] != 0x09) {
        t.part[0] = bcd_next(t.part[0]);
        return;
    }
    t.part[0] = 0;
    for (int k = 1; k <= 2; ++k) {
        if (t.part[k] != 0x59) {
            t.part[k] = bcd_next(t.part[k]);
            return;
        }
        t.part[k] = 0;
    }
    const std::uint8_t pm = t.part[3] & 0x80, hour = t.part[3] & 0x1f;
    if (hour == 0x11)
        t.part[3] = static_cast<std::uint8_t>((pm ^ 0x80) | 0x12);
    else if (hour == 0x12)
        t.part[3] = static_cast<std::uint8_t>(pm | 0x01);
    else
        t.part[3] = static_cast<std::uint8_t>(pm | bcd_next(hour));
}

bool same_time(const tod_time &a, const tod_time &b) {
    return std::equal(a.part, a.part + 4, b.part);
}

// A pulse of the TOD pin: CRA bit 7 says whether 5 of them make a tenth
// (50 Hz) or 6 (60 Hz).
void pulse_tod(cia &c) {
    c.next_pulse += c.tod_period;
    if (++c.pulses < ((c.cra & 0x80) ? 5 : 6))
        return;
    c.pulses = 0;
    if (c.tod_stopped)
        return;
    tick(c.tod);
    if (same_time(c.tod, c.alarm))
        raise(c, 0x04);
}

// Timer A's underflow shifts the serial register in output mode: a bit
// every two, and the flag after eight.
void shift_serial(cia &c) {
    if (!(c.cra & 0x40) || c.halves_left == 0)
        return;
    if (--c.halves_left > 0)
        return;
    raise(c, 0x08);
    if (c.sdr_waiting) {
        c.sdr_waiting = false;
        c.shifting = c.sdr;
        c.halves_left = 16;
    }
}

// A timer's stages in the pipeline, and the bits of its control register
// that choose its input.
struct timer_stages {
    std::uint32_t count0, count1, count2, count3, load0, load1, oneshot0;
    std::uint8_t input_bits;
};
constexpr timer_stages stages_a = {count_a0, count_a1, count_a2,   count_a3,
                                   load_a0,  load_a1,  oneshot_a0, 0x20};
constexpr timer_stages stages_b = {count_b0, count_b1, count_b2,   count_b3,
                                   load_b0,  load_b1,  oneshot_b0, 0x60};

// A timer's stages in this cycle: the count, the underflow where the
// counter is 0 and counts on (the one-shot stops it, the latch is loaded,
// PB6 or PB7 pulses and turns over), the load; whether it underflowed.
bool run_timer(cia &c, std::uint16_t &timer, std::uint16_t latch, std::uint8_t &cr, bool &pulse,
               bool &toggle, const timer_stages &t) {
    if (c.delay & t.count3)
        --timer;
    const bool under = timer == 0 && (c.delay & t.count2);
    if (under) {
        if ((c.delay | c.feed) & t.oneshot0) {
            cr &= 0xfe;
            c.delay &= ~(t.count0 | t.count1 | t.count2);
            c.feed &= ~t.count0;
        }
        c.delay |= t.load1;
        pulse = true;
        toggle = !toggle;
    }
    if (c.delay & t.load1) {
        timer = latch;
        c.delay &= ~t.count2;
    }
    return under;
}

// Timer A's underflow also counts timer B where CRB says so, and shifts
// the serial register.
bool run_timer_a(cia &c) {
    const bool under = run_timer(c, c.timer_a, c.latch_a, c.cra, c.pulse_a, c.toggle_a, stages_a);
    if (under) {
        if (counts_underflows_of_a(c.crb))
            c.delay |= count_b1;
        shift_serial(c);
    }
    return under;
}

// The chip's next cycle.
void make_cycle(cia &c) {
    ++c.now;
    c.pulse_a = c.pulse_b = false;
    const bool under_a = run_timer_a(c);
    const bool under_b = run_timer(c, c.timer_b, c.latch_b, c.crb, c.pulse_b, c.toggle_b, stages_b);
    raise(c, static_cast<std::uint8_t>((under_a ? 0x01 : 0) | (under_b ? 0x02 : 0)));
    if (c.now == c.next_pulse)
        pulse_tod(c);
    if (c.delay & interrupt1)
        assert_line(c, c.now);
    c.delay = ((c.delay << 1) & moved_stages) | c.feed;
}

// The pipeline as a feed that has held for four cycles leaves it.
std::uint32_t steady_delay(std::uint32_t feed) {
    return feed | ((feed & count_a0) ? count_a1 | count_a2 | count_a3 : 0) |
           ((feed & count_b0) ? count_b1 | count_b2 | count_b3 : 0);
}

// How many cycles from now on change nothing but the counting counters,
// up to p: none while the pipeline moves, or where an underflow or a pulse
// of the TOD pin comes in them.
long long quiet_cycles(const cia &c, long long p) {
    if (c.delay != steady_delay(c.feed))
        return 0;
    long long n = std::min(p, c.next_pulse - 1) - c.now;
    if (c.feed & count_a0)
        n = std::min<long long>(n, c.timer_a - 1);
    if (c.feed & count_b0)
        n = std::min<long long>(n, c.timer_b - 1);
    return n;
}

void pass_quiet_cycles(cia &c, long long n) {
    c.now += n;
    c.pulse_a = c.pulse_b = false;
    if (c.feed & count_a0)
        c.timer_a = static_cast<std::uint16_t>(c.timer_a - n);
    if (c.feed & count_b0)
        c.timer_b = static_cast<std::uint16_t>(c.timer_b - n);
}

// A write of a control register: the force load a strobe, START's rising
// edge setting the flip-flop of PB6 or PB7, φ2 counted from the next
// cycles on, the one-shot bit.
void write_control(cia &c, std::uint8_t &cr, bool &toggle, std::uint8_t value,
                   const timer_stages &t) {
    if (value & 0x10)
        c.delay |= t.load0;
    if ((value & 0x01) && !(cr & 0x01))
        toggle = true;
    cr = value & 0xef;
    if (counts_phi2(value, t.input_bits)) {
        c.delay |= t.count0 | t.count1;
        c.feed |= t.count0;
    } else {
        c.delay &= ~(t.count0 | t.count1);
        c.feed &= ~t.count0;
    }
    c.feed = (value & 0x08) ? c.feed | t.oneshot0 : c.feed & ~t.oneshot0;
}

// A write of a latch's low or high byte; a stopped timer takes the latch
// with its high byte.
void write_latch(cia &c, std::uint16_t &latch, std::uint8_t cr, bool high, std::uint8_t value,
                 const timer_stages &t) {
    latch = high ? static_cast<std::uint16_t>((latch & 0x00ff) | value << 8)
                 : static_cast<std::uint16_t>((latch & 0xff00) | value);
    if (high && !(cr & 0x01))
        c.delay |= t.load0;
}

// The mask: bit 7 set sets the bits written as 1, clear clears them. A flag
// already set that it now lets through pulls the line, the old chip's a
// cycle later than the new chip's.
void write_mask(cia &c, std::uint8_t value) {
    if (value & 0x80)
        c.mask |= value & 0x1f;
    else
        c.mask &= static_cast<std::uint8_t>(~value & 0x1f);
    if (c.flags & c.mask)
        request_line(c);
}

void write_tod(cia &c, int part, std::uint8_t value) {
    static constexpr std::uint8_t kept[] = {0x0f, 0x7f, 0x7f, 0x9f};
    const std::uint8_t v = value & kept[part];
    if (c.crb & 0x80) {
        c.alarm.part[part] = v;
    } else {
        c.tod.part[part] = v;
        if (part == 3)
            c.tod_stopped = true;
        if (part == 0 && c.tod_stopped) {
            c.tod_stopped = false;
            c.pulses = 0;
        }
    }
    if (same_time(c.tod, c.alarm))
        raise(c, 0x04);
}

std::uint8_t time_part(const cia &c, int part) {
    return c.tod_latched ? c.latched.part[part] : c.tod.part[part];
}

// The first position from which the line may be low, as the state now
// tells.
long long line_earliest_of(const cia &c) {
    if (c.asserted || (c.delay & (interrupt0 | interrupt1)))
        return c.now;
    long long earliest = never;
    const bool a_runs = (c.feed & count_a0) || (c.delay & (count_a1 | count_a2 | count_a3));
    const bool loads = c.delay & (load_a0 | load_a1 | load_b0 | load_b1);
    // No underflow before the counter's decrements; a load may bring any.
    const long long under_a = loads ? c.now + 1 : c.now + std::max<long long>(c.timer_a, 1);
    if (((c.mask & 0x01) || (c.mask & 0x08) ||
         ((c.mask & 0x02) && counts_underflows_of_a(c.crb))) &&
        (a_runs || loads))
        earliest = std::min(earliest, under_a);
    const bool b_runs = (c.feed & count_b0) || (c.delay & (count_b1 | count_b2 | count_b3));
    if ((c.mask & 0x02) && (b_runs || loads))
        earliest =
            std::min(earliest, loads ? c.now + 1 : c.now + std::max<long long>(c.timer_b, 1));
    if ((c.mask & 0x04) && !c.tod_stopped)
        earliest = std::min(earliest, c.next_pulse);
    return earliest;
}

void note_line_earliest(cia &c) {
    c.line_earliest = line_earliest_of(c);
}

void write_register(cia &c, int n, std::uint8_t value) {
    switch (n) {
    case cia_pra:
        c.pra = value;
        return;
    case cia_prb:
        c.prb = value;
        return;
    case cia_ddra:
        c.ddra = value;
        return;
    case cia_ddrb:
        c.ddrb = value;
        return;
    case cia_ta_low:
    case cia_ta_high:
        write_latch(c, c.latch_a, c.cra, n == cia_ta_high, value, stages_a);
        return;
    case cia_tb_low:
    case cia_tb_high:
        write_latch(c, c.latch_b, c.crb, n == cia_tb_high, value, stages_b);
        return;
    case cia_sdr:
        c.sdr = value;
        if (!(c.cra & 0x40))
            return;
        if (c.halves_left == 0) {
            c.shifting = value;
            c.halves_left = 16;
        } else {
            c.sdr_waiting = true;
        }
        return;
    case cia_icr:
        write_mask(c, value);
        return;
    case cia_cra:
        if ((value & 0x40) != (c.cra & 0x40))
            c.halves_left = 0; // the serial register's direction changed
        write_control(c, c.cra, c.toggle_a, value, stages_a);
        return;
    case cia_crb:
        write_control(c, c.crb, c.toggle_b, value, stages_b);
        return;
    default:
        write_tod(c, n - cia_tod_tenths, value);
    }
}

} // namespace

cia reset_cia(cia_model model, long long tod_period, long long now) {
    cia c = {};
    c.model = model;
    c.tod_period = tod_period;
    c.latch_a = c.latch_b = c.timer_a = c.timer_b = 0xffff;
    c.toggle_a = c.toggle_b = true;
    c.tod.part[3] = 0x01;
    c.now = now;
    c.next_pulse = now + tod_period;
    note_line_earliest(c);
    return c;
}

void run_cia_to(cia &c, long long p) {
    while (c.now < p) {
        const long long quiet = quiet_cycles(c, p);
        if (quiet > 0)
            pass_quiet_cycles(c, quiet);
        else
            make_cycle(c);
    }
    note_line_earliest(c);
}

void step_cia_to(cia &c, long long p) {
    while (c.now < p)
        make_cycle(c);
    note_line_earliest(c);
}

std::uint8_t cia_port_b(const cia &c) {
    std::uint8_t pins = static_cast<std::uint8_t>((c.prb & c.ddrb) | ~c.ddrb);
    if (c.cra & 0x02)
        pins = static_cast<std::uint8_t>((pins & 0xbf) |
                                         (((c.cra & 0x04) ? c.toggle_a : c.pulse_a) ? 0x40 : 0));
    if (c.crb & 0x02)
        pins = static_cast<std::uint8_t>((pins & 0x7f) |
                                         (((c.crb & 0x04) ? c.toggle_b : c.pulse_b) ? 0x80 : 0));
    return pins;
}

std::uint8_t peek_cia(const cia &c, int n) {
    switch (n) {
    case cia_pra: // nothing pressed, nothing connected: an input reads 1
        return static_cast<std::uint8_t>((c.pra & c.ddra) | ~c.ddra);
    case cia_prb:
        return cia_port_b(c);
    case cia_ddra:
        return c.ddra;
    case cia_ddrb:
        return c.ddrb;
    case cia_ta_low:
        return static_cast<std::uint8_t>(c.timer_a);
    case cia_ta_high:
        return static_cast<std::uint8_t>(c.timer_a >> 8);
    case cia_tb_low:
        return static_cast<std::uint8_t>(c.timer_b);
    case cia_tb_high:
        return static_cast<std::uint8_t>(c.timer_b >> 8);
    case cia_sdr:
        return c.sdr;
    case cia_icr:
        return static_cast<std::uint8_t>(c.flags | (c.asserted ? 0x80 : 0));
    case cia_cra:
        return c.cra;
    case cia_crb:
        return c.crb;
    case cia_tod_hours:
        return c.tod_latched ? c.latched.part[3] : c.tod.part[3];
    default:
        return time_part(c, n - cia_tod_tenths);
    }
}

std::uint8_t read_cia(cia &c, int n) {
    if (n == cia_tod_hours && !c.tod_latched) {
        c.latched = c.tod;
        c.tod_latched = true;
    }
    const std::uint8_t v = peek_cia(c, n);
    if (n == cia_tod_tenths)
        c.tod_latched = false;
    if (n == cia_icr) { // the flags cleared, the line let go, none to come
        c.flags = 0;
        c.delay &= ~(interrupt0 | interrupt1);
        if (c.asserted) {
            c.asserted = false;
            set_line(c.line, false, c.now + 1);
        }
        note_line_earliest(c);
    }
    return v;
}

void write_cia(cia &c, int n, std::uint8_t value) {
    write_register(c, n, value);
    note_line_earliest(c);
}

bool written_before_cycle(int n) {
    return n >= cia_ta_low && n <= cia_tb_high;
}

bool cia_can_interrupt(const cia &c) {
    return c.line_earliest < never;
}
