#include <cstdint>

#include <gtest/gtest.h>

#include "vic/frame.h"
#include "vic/timeline.h"

namespace {

// A VIC in cycle 1 of line $33, a badline of YSCROLL 3 where DEN was seen,
// or one where it was not, with the sprites of dma fetching.
frame_vic vic_with(model_id model, unsigned dma, bool badline) {
    vic_start start = kernal_registers();
    start.reg[0x11] = static_cast<std::uint8_t>(badline ? 0x1b : 0x0b);
    frame_vic v = frame_at(model, start, 0x33, 2);
    v.dma = static_cast<std::uint8_t>(dma);
    return v;
}

} // namespace

// The chart draws its line from its own marks; each cycle it marks as the
// VIC's or as one the CPU cannot read in is one in which the frame's VIC of
// the same sprites and badline holds BA low, and no other.
TEST(FrameVic, HoldsBaWhereTheChartMarksIt) {
    line_timeline timeline;
    cycle_tallies tallies;
    for (int m = 0; m < model_count; ++m) {
        const model_id id = static_cast<model_id>(m);
        for (const bool badline : {false, true})
            for (unsigned sprites = 0; sprites < 256; ++sprites) {
                model_line(settings{badline, static_cast<std::int32_t>(sprites), false, id},
                           timeline, tallies);
                const frame_vic v = vic_with(id, sprites, badline);
                ASSERT_EQ(badline, badline_condition(v));
                for (int c = 1; c <= models[m].cycles; ++c) {
                    const int slot = 2 * c + 1;
                    const bool marked = timeline.buf_cpu[slot] != 'x';
                    EXPECT_EQ(marked, frame_ba_low(v, badline_condition(v), c))
                        << "model " << m << ", sprites " << sprites << ", badline " << badline
                        << ", cycle " << c;
                }
            }
    }
}

// What the CPU reads back from each register after it writes $00 and $55.
TEST(FrameVic, ReadsTheRegistersAsTheChipDoes) {
    struct row {
        int n;
        std::uint8_t after_00, after_55;
    } table[] = {
        {0x00, 0x00, 0x55}, // sprite 0's X, as written
        {0x10, 0x00, 0x55},
        {0x13, 0x00, 0x00}, // no light pen
        {0x14, 0x00, 0x00},
        {0x15, 0x00, 0x55},
        {0x16, 0xc0, 0xd5}, // bits 6-7 set
        {0x17, 0x00, 0x55},
        {0x18, 0x01, 0x55}, // bit 0 set
        {0x1a, 0xf0, 0xf5}, // bits 4-7 set
        {0x1b, 0x00, 0x55},
        {0x1d, 0x00, 0x55},
        {0x1e, 0x00, 0x00}, // no collisions
        {0x1f, 0x00, 0x00},
        {0x20, 0xf0, 0xf5}, // the colours: bits 4-7 set
        {0x2e, 0xf0, 0xf5},
        {0x2f, 0xff, 0xff}, // nothing there
        {0x3f, 0xff, 0xff},
    };
    for (const row &r : table) {
        frame_vic v = frame_at(model_id::vic_6569, kernal_registers(), 100, 10);
        vic_write(v, 10, r.n, 0x00);
        EXPECT_EQ(r.after_00, vic_read(v, r.n)) << r.n;
        vic_write(v, 10, r.n, 0x55);
        EXPECT_EQ(r.after_55, vic_read(v, r.n)) << r.n;
    }
}

// The raster registers and the latch: $d011's bit 7 and $d012 are the
// counter, which holds the last line in cycle 1 of line 0; a 1 written to
// $d019 clears the latch, whose bit 7 shows while $d01a unmasks it.
TEST(FrameVic, ReadsTheRasterAndTheLatch) {
    const frame_vic at_frame_end = frame_at(model_id::vic_6569, kernal_registers(), 0, 2);
    EXPECT_EQ(0x9b, vic_read(at_frame_end, 0x11)); // cycle 1 of line 0: line 311
    EXPECT_EQ(0x37, vic_read(at_frame_end, 0x12));
    vic_start start = kernal_registers();
    start.reg[0x11] = 0x1b;
    start.reg[0x12] = 100;
    start.reg[0x1a] = 0x01;
    frame_vic v = frame_at(model_id::vic_6567r8, start, 100, 5);
    EXPECT_EQ(0x1b, vic_read(v, 0x11));
    EXPECT_EQ(100, vic_read(v, 0x12));
    EXPECT_EQ(0xf1, vic_read(v, 0x19));
    vic_write(v, 5, 0x19, 0x01);
    EXPECT_EQ(0x70, vic_read(v, 0x19));
    vic_write(v, 5, 0x12, 100); // the value it has: no compare
    EXPECT_EQ(0x70, vic_read(v, 0x19));
}
