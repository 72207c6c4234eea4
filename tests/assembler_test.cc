/*
 * Checks the assembler in two ways: by running what it assembled through the bus model, and by
 * comparing its memory image with the bytes that 64tass and ACME write for the same source.
 * Sources enter through assembled(); the program then goes to run_program(), directly or through
 * timed(), for its cycles, or to loaded_bytes() for its memory. Programs that are timed are
 * assembled for purpose::trace, those whose memory is read for purpose::run. The comparisons with
 * an outside assembler are skipped where that tool is not installed.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asm/assembler.h"
#include "assembler_tool.h"
#include "cpu/trace.h"

namespace {

// A refused source is recorded as a failure but does not stop the caller, which goes on with
// whatever p holds. A caller that needs a certain number of instructions must assert it. from_file
// chooses between the syntax of a file and that of a --code text.
program assembled(const std::string &source, bool from_file = false, purpose why = purpose::trace) {
    program p;
    code_error e;
    // The streamed operands are evaluated only when the expectation fails, so e is read only after
    // a refusal.
    EXPECT_TRUE(assemble(source, from_file, text(), why, p, e))
        << source << "\n-> instruction " << e.instruction << ", line " << e.line << ": "
        << e.typed.c_str() << ": " << e.reason.c_str();
    return p;
}

// The bus texts of the instructions and the totals of a run from cycle 50
// of a line with every sprite on, where reads wait.
std::string timed(const program &p) {
    // With all eight sprites on, the VIC takes many cycles, and a read loses time where a write
    // may not. Two programs with equal cycle counts but other accesses can therefore still differ
    // in their lost cycles.
    const settings s = {false, 0xff, false, model_id::vic_6569};
    std::string out;
    // The callback adds one "accesses cycles/lost; " entry per instruction while the program runs;
    // the totals exist only after that, so they go last.
    const run_totals t =
        run_program(lines_of(s), p, 50, [&](const instruction &ins, const instruction_run &run) {
            out += ins.accesses + std::string(" ") + std::to_string(run.cycles) + "/" +
                   std::to_string(run.lost) + "; ";
        });
    return out + std::to_string(t.cycles) + "/" + std::to_string(t.lost);
}

} // namespace

// Sources as the cross-assemblers have them give the cycles, lost cycles
// and bus texts of the same program written plainly.
TEST(Assembler, ReadsTheAssemblersSyntax) {
    // The pairs need equal modes and accesses, not equal operands: "lda #<v" with v = $1234 loads
    // $34, yet its plain form is "lda #1". What counts is the size an expression leads to. From
    // $f0, nop, "lda here" and "lda *" fill $f0 to $f4, so "lda *+$20" at $f5 names $0115, past
    // page 0, and must be absolute like the plain $0113. "(2+3)*4" is 20, $14, a zero page read
    // and not an indirect one.
    struct pair {
        const char *source; // a file
        const char *plain;  // a --code text
    } table[] = {
        {"zp = $fb\n counter=$fc\n  sta zp\n  inc counter\n  lda zp,x\n",                       //
         "sta $fb; inc $fc; lda $fb,x"                 },
        {"  lda later\n  sta later+1,x\nlater = $10\n",                                         "lda $10; sta $11,x"            },
        {"* = $c000\nloop dex\n  bne loop\nend:rts\n",                                          "dex; bne x; rts"               },
        {"*=$0080\nptr: .word 0\n  lda (ptr),y\n  lda ptr\n  jmp (ptr)\n",
         "lda ($80),y; lda $80; jmp ($0080)"                                                                                    },
        {"  .org $00f0\nhere nop\n  lda here\n  lda *\n  lda *+$20\n",
         "nop; lda $f0; lda $f1; lda $0113"                                                                                     },
        {"- dex\n  bne -\n  beq +\n  lda #1 // comment\n+ rts\n",                               "dex; bne x; beq x; lda #1; rts"},
        {"!zone one\n.loop dex\n  bne .loop\n!zone two\n.loop dey\n  bne .loop\n",
         "dex; bne x; dey; bne x"                                                                                               },
        {"first nop\n_l nop\n  jmp _l\nsecond\n_l nop\n",                                       "nop; nop; jmp $1234; nop"      },
        {"table !byte 1, 2, \"a;b\", 'c'\n  !word 1, $1234\n  !fill 3, $ea\n  .text \"x\"\n  "
         "lda #';'\n",                                                                 "lda #$3b"                      },
        {"v = $1234\n  lda #<v\n  lda #>v+1\n  lda <v\n  lda >v\n  lda (2+3)*4\n  lda v&$ff\n",
         "lda #1; lda #2; lda $34; lda $12; lda $14; lda $34"                                                                   },
        {"  lda #'a\n  cmp #' '\n  lda 'a'\n  lda 1<<4|1\n  lda 256/2-1\n  lda -1&$ff\n",
         "lda #1; cmp #1; lda $61; lda $11; lda $7f; lda $ff"                                                                   },
        {"  LDA #1\n  Sta $D020\nloop: lax ( $fb ) , y\n",                                      "lda #1; sta $d020; lax ($fb),y"},
        {"irq inc $d019\n  jmp irq\nnmi rti\n",                                                 "inc $d019; jmp $1234; rti"     },
    };
    // The plain text is read as --code and the source as a file, so each row also holds the two
    // syntaxes against each other.
    for (const pair &t : table)
        EXPECT_EQ(timed(assembled(t.plain)), timed(assembled(t.source, true))) << t.source;
}

// Every undocumented mnemonic in each of its modes, as the reference tables
// count its cycles, and its aliases.
TEST(Assembler, TimesTheUndocumentedOpcodes) {
    // The word "cross" in a code asks for the page crossing case: "lax $1234,y" takes 4 cycles and
    // "lax $1234,y cross" 5, with the same opcode byte, $bf. Aliases have rows of their own and
    // must give the byte of the name they stand for, as slo and aso both give $07.
    struct timing {
        const char *code;
        int cycles;
        int byte;
    } table[] = {
        {"slo $12",           5, 0x07},
        {"slo $12,x",         6, 0x17},
        {"slo $1234",         6, 0x0f},
        {"slo $1234,x",       7, 0x1f},
        {"slo $1234,y",       7, 0x1b},
        {"slo ($12,x)",       8, 0x03},
        {"slo ($12),y",       8, 0x13},
        {"aso $12",           5, 0x07},
        {"rla $12",           5, 0x27},
        {"sre $1234,y",       7, 0x5b},
        {"lse $12",           5, 0x47},
        {"rra ($12),y",       8, 0x73},
        {"dcp $12,x",         6, 0xd7},
        {"dcm $12",           5, 0xc7},
        {"isc $1234",         6, 0xef},
        {"isb $12",           5, 0xe7},
        {"ins $12",           5, 0xe7},
        {"lax #1",            2, 0xab},
        {"lax $12",           3, 0xa7},
        {"lax $12,y",         4, 0xb7},
        {"lax $1234",         4, 0xaf},
        {"lax $1234,y",       4, 0xbf},
        {"lax ($12,x)",       6, 0xa3},
        {"lax ($12),y",       5, 0xb3},
        {"sax $12",           3, 0x87},
        {"sax $12,y",         4, 0x97},
        {"sax $1234",         4, 0x8f},
        {"sax ($12,x)",       6, 0x83},
        {"anc #1",            2, 0x0b},
        {"alr #1",            2, 0x4b},
        {"asr #1",            2, 0x4b},
        {"arr #1",            2, 0x6b},
        {"sbx #1",            2, 0xcb},
        {"axs #1",            2, 0xcb},
        {"ane #1",            2, 0x8b},
        {"xaa #1",            2, 0x8b},
        {"lxa #1",            2, 0xab},
        {"las $1234,y",       4, 0xbb},
        {"lae $1234,y",       4, 0xbb},
        {"lds $1234,y",       4, 0xbb},
        {"sha $1234,y",       5, 0x9f},
        {"ahx ($12),y",       6, 0x93},
        {"shx $1234,y",       5, 0x9e},
        {"shy $1234,x",       5, 0x9c},
        {"tas $1234,y",       5, 0x9b},
        {"shs $1234,y",       5, 0x9b},
        {"nop",               2, 0xea},
        {"nop #1",            2, 0x80},
        {"nop $12",           3, 0x04},
        {"nop $12,x",         4, 0x14},
        {"nop $1234",         4, 0x0c},
        {"nop $1234,x",       4, 0x1c},
        {"sbc #1",            2, 0xe9},
        {"lax $1234,y cross", 5, 0xbf},
        {"las $1234,y cross", 5, 0xbb},
        {"nop $1234,x cross", 5, 0x1c},
    };
    const code_lines lines = lines_of(settings{});
    for (const timing &t : table) {
        const program p = assembled(t.code, false, purpose::trace);
        // One instruction exactly, so that the total below is its own time. ASSERT leaves the
        // whole test here, and the rows after a bad one are not tried.
        ASSERT_EQ(1u, p.instructions.size()) << t.code;
        EXPECT_EQ(t.cycles, run_program(lines, p, 1).cycles) << t.code;
        std::string code = t.code;
        // Crossing is a matter of timing and has no place in the opcode, so the word is cut off
        // before the bytes are made. Where it is absent, find gives npos and substr keeps the
        // whole text.
        code = code.substr(0, code.find(" cross"));
        // The text names no origin; the check relies on the first opcode lying at $c000.
        EXPECT_EQ(t.byte, assembled(code, false, purpose::run).memory[0xc000]) << t.code;
    }
}

namespace {

// The bytes busgraf puts in memory, from the first it loads to the last.
std::vector<unsigned char> loaded_bytes(const program &p) {
    // Both ends move inwards to the nearest loaded byte. With nothing loaded, first stops at
    // $10000 while last stays $ffff, and the range from first to last + 1 is empty.
    std::size_t first = 0, last = 0xffff;
    // The bound is tested before the index, since first may reach $10000.
    while (first < 0x10000 && !p.loaded[first])
        ++first;
    while (last > first && !p.loaded[last])
        --last;
    // Addresses between the two ends that were not loaded are included with what memory holds
    // there, so a source with gaps compares equal only if the other assembler fills them alike.
    return std::vector<unsigned char>(p.memory.begin() + static_cast<long>(first),
                                      p.memory.begin() + static_cast<long>(last) + 1);
}

// The bytes a real assembler makes of the source.
std::vector<unsigned char> assembled_by(const std::string &command, const std::string &source) {
    // The files come back as strings, so the scratch folder may be gone by now. A failed command
    // is noted below, and the bytes it left are still compared.
    const assembled_files files = run_assembler(command, source);
    EXPECT_TRUE(files.ran) << command;
    return std::vector<unsigned char>(files.out.begin(), files.out.end());
}

// Every opcode that the sources below use, documented or not, and data.
const char common_body[] = R"(screen = $0400
zp = $fb
start   sei
        lda #<irq
        ldx #>irq+1
        sta zp
        stx zp+1
        lda (zp),y
        sta (zp,x)
        lda screen+40,x
        lda screen,y
        inc $d020
        asl
        jmp (vector)
        jsr sub
        bne start
        lax zp
        sax $1234
        dcp zp,x
        isc $1234,y
        slo (zp),y
        rla $12
        sre $1234,x
        rra $12,x
        anc #$0f
        alr #$0f
        arr #$0f
        sbx #$0f
        las $1234,y
        shx $1234,y
        shy $1234,x
        tas $1234,y
        sha ($12),y
        nop
        nop #1
        nop $12
        nop $12,x
        nop $1234
        nop $1234,x
        sbc #1
        lda #'a'
        lda #(2+3)*4
        lda #-1
sub     rts
irq     inc $d019
        rti
vector  jmp (irq)
)";

} // namespace

// The bytes of sources that 64tass and ACME also assemble, in each one's
// own spelling of the directives.
TEST(Assembler, WritesTheBytesOf64tass) {
    // Skipping returns from the test at once, so no command runs without the tool.
    if (!have_tool("64tass"))
        GTEST_SKIP() << "64tass is not installed";
    // The origin comes first, so both assemblers place the body at $c000 and agree on what <irq
    // and >irq are. The tail adds data directives, the nameless labels - and +, and _l defined
    // twice, once under first and once under second, where each jmp must find its own.
    const std::string source = std::string("* = $c000\n") + common_body +
                               " rol a\ntable .byte 1, 2, 'c'\n .word irq, $1234\n"
                               " .fill 3, $ea\n .text \"xy\", 1\n"
                               "- dex\n bne -\n beq +\n nop\n+ rts\n"
                               "first nop\n_l nop\n jmp _l\nsecond nop\n_l nop\n jmp _l\n";
    // -b leaves out the load address, so the output starts with the first byte of code, as
    // loaded_bytes does.
    EXPECT_EQ(assembled_by("64tass --m6502 -C -q -b -o {out} {in}", source),
              loaded_bytes(assembled(source, true, purpose::run)));
}

TEST(Assembler, WritesTheBytesOfAcme) {
    if (!have_tool("acme"))
        GTEST_SKIP() << "acme is not installed";
    // Here the local label .l is defined once in each !zone, and -- is a backward label apart from
    // -. Including /dev/null adds no bytes, which tries an empty !bin.
    const std::string source = std::string("* = $c000\n") + common_body +
                               "table !byte 1, 2, 'c'\n !word irq, $1234\n"
                               " !fill 3, $ea\n !text \"xy\", 1\n"
                               "- dex\n bne -\n beq +\n nop\n+ rts\n"
                               "--  dey\n bne --\n!zone a\n.l nop\n jmp .l\n!zone b\n.l nop\n"
                               " jmp .l\n !bin \"/dev/null\"\n";
    // The plain format has no load address in front, and the 6510 setting lets ACME accept the
    // undocumented mnemonics.
    EXPECT_EQ(assembled_by("acme --cpu 6510 -f plain -o {out} {in}", source),
              loaded_bytes(assembled(source, true, purpose::run)));
}

// A name defined further on that lies in page 0: 64tass makes passes until
// it is zero page, as busgraf does (ACME keeps it absolute).
TEST(Assembler, SettlesForwardReferencesAs64tassDoes) {
    if (!have_tool("64tass"))
        GTEST_SKIP() << "64tass is not installed";
    // The sizes of the first two instructions move all that follows. With later = $fb and later2 =
    // $fc both take 2 bytes, so + is at $c007 and end at $c00a, and "lda #<end" loads $0a. Had
    // they stayed absolute, end would be at $c00c and that operand $0c.
    const std::string source = "* = $c000\n lda later\n sta later2,x\n jmp + \n+ rts\n"
                               "later = $fb\nlater2 = later + 1\n lda #<end\nend rts\n";
    EXPECT_EQ(assembled_by("64tass --m6502 -C -q -b -o {out} {in}", source),
              loaded_bytes(assembled(source, true, purpose::run)));
}
