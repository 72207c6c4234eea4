/*
 * Checks the opcode tables and the timing of short programs against reference counts, and then the
 * run itself under every model, badline state and sprite mask. read_code turns a --code text into
 * a program, lines_of turns settings into the lines it runs over, and run_program gives the totals
 * and calls back for each instruction. The last test works on printed text instead, comparing the
 * sweep with totals read out of the listings.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "asm/assembler.h"
#include "code_walk.h"
#include "cpu/trace.h"
#include "printed.h"
#include "report/listing.h"

namespace {

// Assembles in its constructor, so a table of codes can be built in place. A refused source is
// recorded as a failure but the object still exists, which is why the cycle test asserts the
// instruction count before it uses the program.
struct read_code {
    program p;
    explicit read_code(const char *source) {
        code_error e;
        EXPECT_TRUE(assemble(source, false, text(), purpose::trace, p, e))
            << source << ": " << e.reason.c_str();
    }
};

// What print writes, which must be all of it.
template <typename print_fn> std::string text_of(print_fn print) {
    const printout p = printed(print);
    EXPECT_TRUE(p.whole);
    return p.text;
}

} // namespace

// The cycles of each kind in each mode, with no sprite and no badline, as
// the CPU's reference tables count them.
TEST(InstructionSet, TakesTheReferenceCycles) {
    // The words after an operand choose the case: "bne x" takes 2 cycles, "taken" makes it 3 and
    // "cross" 4. An indexed read pays for a crossing only when it happens, 4 or 5 cycles, whereas
    // "sta $1234,x" has a single row, as it takes 5 either way.
    struct timing {
        const char *code;
        long long cycles;
    };
    const timing table[] = {
        {"lda #1",            2},
        {"lda $12",           3},
        {"lda $12,x",         4},
        {"ldx $12,y",         4},
        {"lda $1234",         4},
        {"lda $1234,y",       4},
        {"lda $1234,x cross", 5},
        {"lda ($12,x)",       6},
        {"lda ($12),y",       5},
        {"lda ($12),y cross", 6},
        {"bit $1234",         4},
        {"sta $12",           3},
        {"sta $12,x",         4},
        {"sta $1234",         4},
        {"sta $1234,x",       5},
        {"sta ($12,x)",       6},
        {"sta ($12),y",       6},
        {"asl",               2},
        {"inc $12",           5},
        {"inc $12,x",         6},
        {"inc $1234",         6},
        {"inc $1234,x",       7},
        {"nop",               2},
        {"pha",               3},
        {"pla",               4},
        {"jsr $1000",         6},
        {"rts",               6},
        {"rti",               6},
        {"brk",               7},
        {"irq",               7},
        {"nmi",               7},
        {"jmp $1000",         3},
        {"jmp ($1000)",       5},
        {"bne x",             2},
        {"bne x taken",       3},
        {"bne x taken cross", 4},
    };
    const code_lines lines = lines_of(settings{});
    for (const timing &t : table) {
        const read_code code(t.code);
        ASSERT_EQ(1u, code.p.instructions.size()) << t.code;
        EXPECT_EQ(t.cycles, run_program(lines, code.p, 1).cycles) << t.code;
    }
}

// Every opcode has the accesses of its kind in its mode, but JAM, which
// makes none; the assembler writes the documented opcode where there is one.
TEST(InstructionSet, EveryOpcodeHasItsAccesses) {
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) {
        const opcode &o = opcode_of(static_cast<std::uint8_t>(b));
        const op_kind kind = info_of(o.mnemonic).kind;
        if (kind == op_kind::jam)
            EXPECT_STREQ("", accesses_of(kind, o.mode)) << b;
        else
            EXPECT_STRNE("", accesses_of(kind, o.mode)) << b;
    }
    // Several opcodes can share a name and mode, and the rows fix which one is written: sbc # is
    // also $eb on the chip, and a plain nop also $1a, but $e9 and $ea are expected.
    const struct {
        const char *name;
        address_mode mode;
        int byte;
    } encodings[] = {
        {"nop", address_mode::imp, 0xea},
        {"sbc", address_mode::imm, 0xe9},
        {"anc", address_mode::imm, 0x0b},
        {"nop", address_mode::imm, 0x80},
        {"nop", address_mode::zp,  0x04},
        {"nop", address_mode::zpx, 0x14},
        {"nop", address_mode::abx, 0x1c},
        {"jam", address_mode::imp, 0x02},
        {"lax", address_mode::imm, 0xab},
        {"lda", address_mode::izx, 0xa1},
    };
    for (const auto &e : encodings) {
        // m has no value until find_mnemonic sets it, so the lookup is asserted before encode uses
        // it.
        mnemonic_id m;
        std::uint8_t byte = 0;
        ASSERT_TRUE(find_mnemonic(e.name, m)) << e.name;
        ASSERT_TRUE(encode(m, e.mode, byte)) << e.name;
        EXPECT_EQ(e.byte, byte) << e.name << ' ' << mode_name(e.mode);
    }
    // The && order matters: a and b are compared only once both names were found. Letter case and
    // aliases must lead to the same id, and a known name with a letter added must not match.
    mnemonic_id a, b;
    EXPECT_TRUE(find_mnemonic("LdA", a) && find_mnemonic("lda", b) && a == b);
    EXPECT_TRUE(find_mnemonic("ISB", a) && find_mnemonic("isc", b) && a == b);
    EXPECT_FALSE(find_mnemonic("ldaa", a));
}

// Over every setting, model and start of a few codes: each stall is a read
// held back by BA, no write lands where the chart gives the VIC phase 2,
// and the cycles are the accesses and the stalls.
TEST(CodeRun, HoldsOverEverySettingAndStart) {
    // The codes mix reads with runs of writes, as a write goes on while BA holds reads back. irq
    // pushes three bytes in a row, the longest run of writes the CPU makes.
    const read_code codes[] = {
        read_code("inc $d020"), read_code("lda #1; sta $d020; sta $d021"),
        read_code("irq; jsr $1000; rti"),
        read_code("lda ($12),y cross; pha; pla; bne x taken cross; asl $1234,x")};
    // One static pair serves all the settings and stays off the stack; model_line fills both anew
    // before each use.
    static line_timeline first, later;
    for (int m = 0; m < model_count; ++m) {
        for (bool badline : {false, true}) {
            for (int sprites = 0; sprites < 256; ++sprites) {
                const settings s = {badline, sprites, false, static_cast<model_id>(m)};
                cycle_tallies unused;
                model_line(s, first, unused);
                // later has the same sprites and model but no badline. A code started at the last
                // cycle of the first line does the rest of its work beyond it, where this chart
                // applies.
                model_line(settings{false, sprites, false, s.model}, later, unused);
                const code_lines lines = lines_of(s);
                for (const read_code &code : codes) {
                    for (int start = 1; start <= lines.cycles; ++start) {
                        long long lost = 0;
                        const run_totals totals = run_program(
                            lines, code.p, start,
                            [&](const instruction &ins, const instruction_run &run) {
                                // A null result means that the instruction kept the rules. ASSERT
                                // returns from the callback only, so the run and the loops go on
                                // after a failure.
                                const char *problem = walk_problem(lines, first, later, ins, run);
                                ASSERT_EQ(nullptr, problem) << problem << ' ' << sprites << ' '
                                                            << badline << ' ' << m << ' ' << start;
                                lost += run.lost;
                            });
                        // The lost cycles of the instructions must add up to the total that the
                        // run reports.
                        EXPECT_EQ(lost, totals.lost);
                    }
                }
            }
        }
    }
}

// The sweep's line for each start is the total of the listing from it, over
// every setting and model.
TEST(CodeRun, SweepGivesTheListingsTotals) {
    const read_code code("lda #1; sta $d020; inc $d021,x; bne x taken");
    for (int m = 0; m < model_count; ++m) {
        for (bool badline : {false, true}) {
            for (int sprites = 0; sprites < 256; ++sprites) {
                const settings s = {badline, sprites, false, static_cast<model_id>(m)};
                const std::string sweep =
                    text_of([&](std::FILE *f) { return print_sweep(f, s, code.p); });
                // The expected text is built row by row from separate listings. With no sprite and
                // no badline the code takes 2 + 4 + 7 + 3 = 16 cycles, so the row for start 1 is
                // "1,16,0".
                std::string want = "start,cycles,lost\n";
                for (int start = 1; start <= models[m].cycles; ++start) {
                    const std::string listing =
                        text_of([&](std::FILE *f) { return print_listing(f, s, code.p, start); });
                    long long cycles = -1, lost = -1;
                    // total points into listing, which must live until the numbers are read.
                    const char *total = std::strstr(listing.c_str(), "total: ");
                    ASSERT_NE(nullptr, total);
                    ASSERT_EQ(2,
                              std::sscanf(total, "total: %lld cycles, %lld lost", &cycles, &lost));
                    want += std::to_string(start) + ',' + std::to_string(cycles) + ',' +
                            std::to_string(lost) + '\n';
                }
                // Comparing the whole text also checks the header, the number of rows and their
                // order. ASSERT ends the test at the first setting that differs.
                ASSERT_EQ(want, sweep) << sprites << ' ' << badline << ' ' << m;
            }
        }
    }
}
