#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cia/cia.h"

// The tables below are those of the public-domain C64 test suite's
// descriptions (Test_Suite_2_15.txt): what the author's C64-I, with the
// old 6526, did. A write of the CPU comes in its cycle after the chip's
// half; a read then sees the chip as that cycle left it.

namespace {

constexpr long long pal_tod_period = 19705;

cia fresh(cia_model model = cia_model::old_6526) {
    return reset_cia(model, pal_tod_period, 0);
}

// The chip's next cycle, made by the fast run or, step, one at a time.
void next(cia &c, bool step) {
    if (step)
        step_cia_to(c, c.now + 1);
    else
        run_cia_to(c, c.now + 1);
}

void write_then_run(cia &c, int n, std::uint8_t v, int cycles) {
    write_cia(c, n, v);
    run_cia_to(c, c.now + cycles);
}

} // namespace

// CIA1TB123: timer B in the three cycles after a write to CRB, and the
// fourth: "keep", "count" or "load" (the latch), for CRB before and after.
TEST(Cia, StartsStopsAndLoadsAsCiaTb123Says) {
    struct row {
        std::uint8_t before, after;
        const char *sequence; // k keep, c count, l load
    } rows[] = {
        {0x00, 0x01, "kkcc"},
        {0x00, 0x10, "klkk"},
        {0x00, 0x11, "klkc"},
        {0x01, 0x11, "clkc"},
        {0x01, 0x10, "clkk"},
        {0x01, 0x00, "cckk"},
    };
    for (const row &r : rows)
        for (const cia_model model : {cia_model::old_6526, cia_model::new_6526a}) {
            cia c = fresh(model);
            write_then_run(c, cia_tb_low, 0x00, 1);
            write_then_run(c, cia_tb_high, 0x10, 4); // stopped: the counter takes $1000
            write_then_run(c, cia_tb_low, 0x55, 1);  // the latch is $1055 now
            write_then_run(c, cia_crb, r.before, 8);
            std::uint16_t last = c.timer_b;
            write_cia(c, cia_crb, r.after);
            for (int k = 0; k < 4; ++k) {
                run_cia_to(c, c.now + 1);
                const std::uint16_t want = r.sequence[k] == 'k'   ? last
                                           : r.sequence[k] == 'c' ? last - 1
                                                                  : 0x1055;
                EXPECT_EQ(want, c.timer_b)
                    << std::hex << int(r.before) << " " << int(r.after) << ", cycle " << k + 1;
                last = c.timer_b;
            }
        }
}

// CIA1TAB: both latches 2, timer A counting φ2, timer B its underflows,
// PB6 a pulse of timer A's, PB7 timer B's toggle, the mask $02: twelve
// cycles in turn.
TEST(Cia, CascadesAsCia1TabSays) {
    const std::uint8_t ta[] = {1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2};
    const std::uint8_t tb[] = {2, 2, 2, 1, 1, 1, 0, 0, 2, 2, 2, 2};
    const std::uint8_t pb[] = {0x80, 0xc0, 0x80, 0x80, 0xc0, 0x80,
                               0x80, 0xc0, 0x00, 0x00, 0x40, 0x00};
    const std::uint8_t icr[] = {0x00, 0x01, 0x01, 0x01, 0x01, 0x01,
                                0x01, 0x01, 0x03, 0x83, 0x83, 0x83};
    for (const bool step : {false, true}) {
        cia c = fresh();
        write_then_run(c, cia_ta_low, 2, 1);
        write_then_run(c, cia_ta_high, 0, 1);
        write_then_run(c, cia_tb_low, 2, 1);
        write_then_run(c, cia_tb_high, 0, 4);
        write_then_run(c, cia_icr, 0x82, 1);
        write_then_run(c, cia_crb, 0x47, 1); // started, timer A's underflows, PB7 toggled
        write_cia(c, cia_cra, 0x03);         // started, φ2, PB6 pulsed
        // The first cycle of the table is the one timer A first shows 1 in.
        while (c.timer_a != 1)
            next(c, step);
        for (int k = 0; k < 12; ++k) {
            EXPECT_EQ(ta[k], c.timer_a) << "cycle " << k;
            EXPECT_EQ(tb[k], c.timer_b) << "cycle " << k;
            EXPECT_EQ(pb[k], cia_port_b(c) & 0xc0) << "cycle " << k;
            EXPECT_EQ(icr[k], peek_cia(c, cia_icr)) << "cycle " << k;
            next(c, step);
        }
    }
}

// ONESHOT and FLIPOS, with an underflow in cycle t: CRA reads $09 in t-1
// and $08 in t; setting the one-shot bit counts from t-1, clearing it from
// t-2 (FLIPOS's four writes; one in t itself writes START anew).
TEST(Cia, StopsAOneShotAsFliposSays) {
    // A timer of latch 4 started; its underflow's cycle.
    auto started = [] {
        cia c = fresh();
        write_then_run(c, cia_ta_low, 4, 1);
        write_then_run(c, cia_ta_high, 0, 4);
        return c;
    };
    auto underflow_cycle = [&](std::uint8_t cra) {
        cia c = started();
        write_cia(c, cia_cra, cra);
        while (!(peek_cia(c, cia_icr) & 0x01))
            run_cia_to(c, c.now + 1);
        return c.now;
    };
    const long long t = underflow_cycle(0x09); // from the write, as for 0x01
    EXPECT_EQ(t, underflow_cycle(0x01));
    {
        cia c = started();
        write_cia(c, cia_cra, 0x09);
        const long long start = c.now;
        run_cia_to(c, t - 1);
        EXPECT_EQ(0x09, peek_cia(c, cia_cra));
        run_cia_to(c, t);
        EXPECT_EQ(0x08, peek_cia(c, cia_cra));
        EXPECT_GT(t, start);
    }
    struct row {
        long long at; // the write's cycle, before t
        std::uint8_t cra;
        bool stops;
    } rows[] = {
        {2, 0x09, true },
        {1, 0x09, true },
        {0, 0x09, false},
        {2, 0x01, false},
        {1, 0x01, true },
    };
    for (const row &r : rows) {
        cia c = started();
        write_cia(c, cia_cra, r.cra == 0x09 ? 0x01 : 0x09);
        run_cia_to(c, t - r.at);
        write_cia(c, cia_cra, r.cra);
        run_cia_to(c, t + 4);
        EXPECT_EQ(r.stops, !(c.cra & 0x01)) << "write at t-" << r.at << " of " << int(r.cra);
    }
}

// ICR01: ICR read around an underflow in t: in t-1 it reads $00 and the
// interrupt comes; in t $01, and none comes; in t+1 $81, and it came. The
// new chip's comes a cycle earlier.
TEST(Cia, ReadsTheIcrAroundAnUnderflowAsIcr01Says) {
    struct row {
        cia_model model;
        int at; // the read's cycle less t
        std::uint8_t reads;
        bool interrupts;
    } rows[] = {
        {cia_model::old_6526,  -1, 0x00, true },
        {cia_model::old_6526,  0,  0x01, false},
        {cia_model::old_6526,  1,  0x81, true },
        {cia_model::new_6526a, -1, 0x00, true },
        {cia_model::new_6526a, 0,  0x81, true },
    };
    for (const row &r : rows) {
        cia c = fresh(r.model);
        write_then_run(c, cia_icr, 0x81, 1);
        write_then_run(c, cia_ta_low, 8, 1);
        write_then_run(c, cia_ta_high, 0, 4);
        write_cia(c, cia_cra, 0x09);
        cia probe = c;
        while (!(peek_cia(probe, cia_icr) & 0x01))
            run_cia_to(probe, probe.now + 1);
        const long long t = probe.now;
        run_cia_to(c, t + r.at);
        EXPECT_EQ(r.reads, read_cia(c, cia_icr)) << r.at;
        run_cia_to(c, t + 4);
        bool fell = false;
        for (long long p = t - 2; p <= t + 4; ++p)
            fell = fell || low_at(c.line, p);
        EXPECT_EQ(r.interrupts, fell) << r.at;
    }
}

// CNTO2: switched from φ2 to CNT, which nothing drives, the timer counts
// two cycles more; switched back, it counts from the third.
TEST(Cia, SwitchesItsInputAsCnto2Says) {
    cia c = fresh();
    write_then_run(c, cia_ta_low, 0x00, 1);
    write_then_run(c, cia_ta_high, 0x10, 4);
    write_then_run(c, cia_cra, 0x01, 8);
    std::uint16_t before = c.timer_a;
    write_cia(c, cia_cra, 0x21);
    run_cia_to(c, c.now + 6);
    EXPECT_EQ(before - 2, c.timer_a);
    before = c.timer_a;
    write_cia(c, cia_cra, 0x01);
    run_cia_to(c, c.now + 2);
    EXPECT_EQ(before, c.timer_a);
    run_cia_to(c, c.now + 1);
    EXPECT_EQ(before - 1, c.timer_a);
}

// The time of day: a tenth every 5 pulses with CRA bit 7 set, 6 without;
// the hours latch the rest until the tenths are read; a write of the
// hours stops the clock until the tenths are written; the alarm's flag.
TEST(Cia, KeepsTheTimeOfDay) {
    cia c = fresh();
    EXPECT_EQ(0x01, read_cia(c, cia_tod_hours)); // the rest latched
    write_then_run(c, cia_cra, 0x80, 1);
    run_cia_to(c, 10 * 5 * pal_tod_period); // a second
    EXPECT_EQ(0x00, peek_cia(c, 0x9));
    EXPECT_EQ(0x00, read_cia(c, cia_tod_tenths)); // and the latch let go
    EXPECT_EQ(0x01, read_cia(c, 0x9));
    write_cia(c, cia_cra, 0x00);
    write_cia(c, cia_tod_hours, 0x91); // 11 PM: stopped
    write_cia(c, 0xa, 0x59);
    write_cia(c, 0x9, 0x59);
    const long long stopped_at = c.now;
    const std::uint8_t tenths = peek_cia(c, cia_tod_tenths);
    run_cia_to(c, stopped_at + 20 * pal_tod_period);
    EXPECT_EQ(tenths, peek_cia(c, cia_tod_tenths));
    EXPECT_EQ(0x59, read_cia(c, 0x9));
    write_cia(c, cia_crb, 0x80);
    write_cia(c, cia_tod_hours, 0x12); // the alarm at 12 AM
    write_cia(c, 0xa, 0x00);
    write_cia(c, 0x9, 0x00);
    write_cia(c, cia_tod_tenths, 0x00);
    write_cia(c, cia_crb, 0x00);
    write_cia(c, cia_tod_tenths, 0x09); // running again, at 11:59:59.9 PM
    run_cia_to(c, c.now + 6 * pal_tod_period + 1);
    EXPECT_EQ(0x12, read_cia(c, cia_tod_hours)); // midnight: 12 AM
    EXPECT_EQ(0x00, read_cia(c, cia_tod_tenths));
    EXPECT_EQ(0x04, read_cia(c, cia_icr) & 0x04);
}

// The serial register in output mode: a bit out every two of timer A's
// underflows, so with latch 4 (an underflow every 5 cycles) the flag of a
// byte comes 16 underflows, 80 cycles, after the first; a byte written
// while one shifts follows it.
TEST(Cia, ShiftsTheSerialRegisterOut) {
    cia c = fresh();
    write_cia(c, cia_ta_low, 4);
    write_cia(c, cia_ta_high, 0);
    write_then_run(c, cia_cra, 0x51, 3); // started, continuous, force load, output
    write_cia(c, cia_sdr, 0xa5);
    int underflows = 0;
    bool second = false;
    std::uint8_t flags = 0;
    for (int k = 0; k < 200 && !(flags & 0x08); ++k) {
        run_cia_to(c, c.now + 1);
        flags = read_cia(c, cia_icr);
        underflows += flags & 0x01;
        if (underflows == 1 && !second) {
            write_cia(c, cia_sdr, 0x5a);
            second = true;
        }
    }
    EXPECT_EQ(16, underflows);
    underflows = 0;
    flags = 0;
    for (int k = 0; k < 200 && !(flags & 0x08); ++k) {
        run_cia_to(c, c.now + 1);
        flags = read_cia(c, cia_icr);
        underflows += flags & 0x01;
    }
    EXPECT_EQ(16, underflows); // the second byte, at once after the first
}

// The fast run against its slow twin over a program of writes: the same
// state after every cycle.
TEST(Cia, RunsAsItsCarefulTwin) {
    struct write_at {
        int after; // cycles after the last write
        int n;
        std::uint8_t value;
    } program[] = {
        {1,     cia_ta_low,  0x30},
        {1,     cia_ta_high, 0x00},
        {3,     cia_tb_low,  0x03},
        {1,     cia_tb_high, 0x00},
        {2,     cia_icr,     0x83},
        {1,     cia_crb,     0x51},
        {1,     cia_cra,     0x11},
        {200,   cia_sdr,     0xa5},
        {1,     cia_cra,     0x41},
        {1,     cia_sdr,     0x5a},
        {500,   cia_icr,     0x7f},
        {1,     cia_cra,     0x19},
        {300,   cia_cra,     0x01},
        {40000, cia_crb,     0x00},
        {3,     cia_tb_high, 0x20},
    };
    for (const cia_model model : {cia_model::old_6526, cia_model::new_6526a}) {
        cia fast = fresh(model), slow = fresh(model);
        std::vector<std::uint8_t> reads;
        for (const write_at &w : program) {
            for (int k = 0; k < w.after; ++k) {
                run_cia_to(fast, fast.now + 1);
                step_cia_to(slow, slow.now + 1);
                ASSERT_EQ(slow.timer_a, fast.timer_a) << fast.now;
                ASSERT_EQ(slow.timer_b, fast.timer_b) << fast.now;
                ASSERT_EQ(peek_cia(slow, cia_icr), peek_cia(fast, cia_icr)) << fast.now;
                ASSERT_EQ(cia_port_b(slow), cia_port_b(fast)) << fast.now;
            }
            write_cia(fast, w.n, w.value);
            write_cia(slow, w.n, w.value);
        }
        // A long run in one call, against the twin's.
        run_cia_to(fast, fast.now + 123457);
        step_cia_to(slow, slow.now + 123457);
        EXPECT_EQ(slow.timer_a, fast.timer_a);
        EXPECT_EQ(slow.timer_b, fast.timer_b);
        EXPECT_EQ(peek_cia(slow, 0x9), peek_cia(fast, 0x9));
        EXPECT_EQ(read_cia(slow, cia_icr), read_cia(fast, cia_icr));
    }
}
