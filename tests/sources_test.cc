// Sources in the forms that published C64 sources use, read by busgraf and
// by the real assembler of their spelling: the same bytes at the same
// addresses.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "asm/assembler.h"
#include "assembler_tool.h"

namespace {

// The command's first word is also the name under which the tool is looked for. The pairs are a
// file's name, relative to the scratch folder, and its contents; by default there are none.
struct source_case {
    const char *tool; // "acme" or "64tass", and its options
    std::string source;
    std::vector<std::pair<std::string, std::string>> files = {}; // that it includes
};

// A file of tests/sources.
std::string fixture(const char *name) {
    return file_text(std::string(SOURCES_DIR) + "/" + name);
}

const char acme[] = "acme --cpu 6510 -f cbm -o {out} {in}";
const char tass[] = "64tass --m6502 -C -q -o {out} {in}";
const char tass_ascii[] = "64tass -a --m6502 -C -q -o {out} {in}";
// ca65's object linked as a C64 program that starts at $0801, where the
// sources below put their code.
const char ca65[] = "ca65 -o {out}.o {in} && ld65 -C c64-asm.cfg -o {out} {out}.o c64.lib";
// The same laid out as ld65 -t c64 lays out the segments, with its BASIC line.
const char ca65_c64[] = "ca65 -t c64 -o {out}.o {in} && ld65 -t c64 -o {out} {out}.o c64.lib";

// The printable ASCII characters but the quotes and the backslash.
const std::string printable = " !#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`"
                              "abcdefghijklmnopqrstuvwxyz{|}~";
// Those that 64tass's tables of ASCII text have.
const std::string tabled = " !#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]"
                           "abcdefghijklmnopqrstuvwxyz";

// What busgraf makes of the folder's in.s, as a program file: its load
// address, then its bytes from the first loaded to the last.
// The options of the real assembler's command that busgraf has too: -a
// (--ascii) and -D NAME=VALUE (--define).
source_settings settings_of(const std::string &command) {
    // Deriving the settings from the command keeps both assemblers on the same options, so a test
    // states them once.
    source_settings how;
    std::vector<std::string> words;
    for (std::size_t at = 0; at < command.size();) {
        // Without a further space find gives npos, which min turns into the command's end; at then
        // becomes one more than the size and the loop stops.
        const std::size_t end = std::min(command.find(' ', at), command.size());
        words.push_back(command.substr(at, end - at));
        at = end + 1;
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        how.ascii = how.ascii || words[i] == "-a";
        if (words[i].compare(0, 2, "-D") != 0)
            continue;
        // Takes both spellings: -DFLAG=3 holds the definition in the word itself, while after a
        // bare -D it is the next word, which ++i also keeps from being looked at as an option. A
        // bare -D must therefore have a word behind it.
        const std::string typed = words[i].size() > 2 ? words[i].substr(2) : words[++i];
        text name, reason;
        std::int64_t value = 0;
        EXPECT_TRUE(read_define(typed, name, value, reason)) << typed;
        how.defines.push_back({name, value});
    }
    return how;
}

// Assembles the folder's in.s and cuts the 64K memory down to what was loaded. An empty result
// means either that assembling failed, with fault telling where and why, or that nothing was
// loaded, with fault left as it was.
std::string busgraf_prg(const scratch_folder &folder, const source_settings &how,
                        std::string &fault) {
    const std::string path = folder.path + "/in.s";
    program p;
    code_error e;
    std::vector<code_error> warnings;
    if (!assemble(file_text(path), true, text(path.c_str()), how, purpose::run, p, e, warnings)) {
        fault = "instruction " + std::to_string(e.instruction) + ", " + e.file.c_str() + " line " +
                std::to_string(e.line) + ": " + e.typed.c_str() + ": " + e.reason.c_str();
        return "";
    }
    // Closes in on the loaded range from both ends. With nothing loaded first runs to 0x10000, one
    // past the last address, and is caught below before it is used.
    std::size_t first = 0, last = 0xffff;
    while (first < 0x10000 && !p.loaded[first])
        ++first;
    while (last > first && !p.loaded[last])
        --last;
    if (first == 0x10000)
        return "";
    // The load address goes low byte first: a program at $1000 starts with the bytes 00 10.
    std::string prg = {static_cast<char>(first & 0xff), static_cast<char>(first >> 8)};
    // Bytes inside the range that were skipped over, as by !skip or *= * + 2, are taken from
    // memory as they are, so they too must match what the real assembler writes in the gap.
    return prg + std::string(p.memory.begin() + static_cast<long>(first),
                             p.memory.begin() + static_cast<long>(last) + 1);
}

// Writes each source into a folder of its own, runs the real assembler and busgraf on it, and
// compares the program files byte for byte. No expected bytes are written in the tests: the
// installed tool supplies them.
void reads_as_its_assembler(const std::vector<source_case> &cases) {
    for (const source_case &c : cases) {
        const std::string tool = std::string(c.tool).substr(0, std::string(c.tool).find(' '));
        // GTEST_SKIP returns from this helper, so a missing tool also leaves out the cases after
        // this one. Cases before it have been compared by then.
        if (!have_tool(tool.c_str()))
            GTEST_SKIP() << tool << " is not installed";
        const scratch_folder folder;
        // Made before the files are written, as some of them have names such as sub/b.a.
        std::system(("mkdir -p " + folder.path + "/sub").c_str());
        folder.write("in.s", c.source);
        for (const auto &[name, contents] : c.files)
            folder.write(name, contents);
        // Runs in the same folder, so that both assemblers find the same included files.
        const assembled_files real = run_in(folder, c.tool);
        std::string fault;
        EXPECT_TRUE(real.ran) << c.tool << " fails on\n" << c.source;
        // The message is put together after the comparison has run, so fault is already filled in
        // when it is printed.
        EXPECT_EQ(busgraf_prg(folder, settings_of(c.tool), fault), real.out) << c.source << fault;
    }
}

} // namespace

// The two assemblers look for nested files in different places. ACME's sub/b.a names its neighbour
// as sub/c.a, from the main folder, while 64tass's sub/b.s says c.s, relative to itself. A file
// included twice must give its bytes twice.
TEST(Sources, IncludeFilesInPlace) {
    reads_as_its_assembler({
        {acme,
         "* = $1000\n lda #1\n !source \"sub/b.a\"\n rts\n",        {{"sub/b.a", " sta $d020\n !src \"sub/c.a\"\n"}, {"sub/c.a", "x nop\n jmp x\n"}}},
        {acme, "* = $1000\n!src \"data.a\"\n !source \"data.a\"\n", {{"data.a", " !byte 1\n"}}                                                      },
        {tass,
         "* = $1000\n lda #1\n .include \"sub/b.s\"\n rts\n",       {{"sub/b.s", " sta $d020\n .include \"c.s\"\n"}, {"sub/c.s", "x nop\n jmp x\n"}}},
        {tass,
         "* = $1000\n .include \"sub/b.s\"\n",                      {{"sub/b.s", " .binary \"d.bin\"\n"}, {"sub/d.bin", "AB"}}                      },
    });
}

// Both align cases meet at the same addresses. The first nop at $1001 leaves the address at $1002;
// ACME's mask 3 and 64tass's multiple 4 both move it to $1004, and after the next nop $1005 goes
// to $1008 with three bytes of $ff. In the last .byte a percent sign after a value is the
// remainder, so 17 % 5 is 2 and 7 %101 is 7, while %101 on its own is binary 5.
TEST(Sources, LayOutDataAsTheAssemblersDo) {
    reads_as_its_assembler({
        {acme, "* = $1001\n nop\n !align 3, 0\n nop\n !align 7, 0, $ff\n nop\n !skip 3\n nop\n"
               " !hex 01 02 0a0B\n !h ff\n !8 1, 2\n !08 3\n !16 $1234\n !le16 $1234\n"
               " !be16 $1234\n !24 $123456\n !be24 $123456\n !32 $11223344\n"
               " !be32 $11223344\n *= * + 2\n nop\n !fill 2\n nop\n"},
        {tass, "* = $1001\n nop\n .align 4\n nop\n .align 8, $ff\n nop\n .fill 3\n nop\n"
               " .addr $1234, * \n .char -1, 2, -128\n .dword $11223344\n .long $123456\n"
               " .byte 17 % 5, 7 %101, %101\n*= * + 2\n nop\n"      },
    });
}

// A chosen encoding stays in force until the next one, so the same string comes again after each
// change of table. The forms that add to the text are here too: a closing zero, a marked last
// character and a length in front.
TEST(Sources, EncodeTextAsTheAssemblersDo) {
    // The string is put between double quotes, which is why it can hold neither those nor a
    // backslash.
    const std::string s = "\"" + printable + "\"";
    const std::string t = "\"" + tabled + "\"";
    // In the BASIC line the digits depend on the address they help to set. From $0801 the two
    // words take four bytes, $9e one, the four digits and the zero five, so + is at $080b and
    // start at $080d, which is 2061 and has indeed four digits. The format after it must give
    // "00ff|7  |AB|9".
    reads_as_its_assembler({
        {acme,
         "* = $1000\n !pet " + s + "\n !scr " + s + "\n !raw " + s + ", 13\n !text " + s +
             "\n !ct scr\n !text " + s + "\n !convtab pet\n !tx " + s +
             "\n !convtab raw\n !tx \"ab\"\n !scrxor $80, \"ab\", \"@\"\n !byte 'a', \"b\"\n"                   },
        {tass,       "* = $1000\n .text " + s + "\n .enc \"screen\"\n .text " + s +
                   ", 13\n .null \"ab\"\n .shift \"ab\"\n .ptext 'ab'\n .enc \"none\"\n"
                   " .text 'it''s'\n .null \"c\"\n"                                               },
        {tass_ascii, "* = $1000\n .text " + t + "\n .enc \"screen\"\n .text " + t +
                         "\n .null \"ab\"\n .shift \"ab\"\n .ptext \"ab\"\n"                },
 // The BASIC line that starts a program.
        {tass,       "* = $0801\n .word (+), 2023\n .null $9e, format(\"%d\", start)\n+ .word 0\n"
               "start inc $d020\n jmp start\n .text format(\"%04x|%-3d|%X|%s\", 255, 7, 171, 9)\n"},
    });
}

// The instructions differ from branch to branch, so a wrong choice shows in the bytes. ACME's
// source comes down to lda #1, rts, nop, inx, dex: FLAG - 1 is 0, so the inner condition takes its
// else. The 64tass source leaves lda #1 and rts.
TEST(Sources, ChooseAsTheConditionsSay) {
    reads_as_its_assembler({
        {acme, "* = $1000\nFLAG = 1\n!if FLAG = 1 {\n lda #1\n} else {\n lda #2\n}\n"
               "!if FLAG > 1 { nop } else { rts }\n!ifdef FLAG { nop }\n!ifndef NOPE {\n inx\n}\n"
               "!ifdef NOPE { iny }\n!if FLAG { !if FLAG - 1 { nop } else { dex } }\n"},
        {tass, "* = $1000\nFLAG = 1\n.if FLAG == 2\n lda #2\n.elsif FLAG == 1\n lda #1\n"
               ".else\n lda #3\n.fi\n .if FLAG < 1\n nop\n .else\n rts\n .endif\n"
               " .if 0\n nop\n .fi\n"                                                 },
    });
}

// The names are known before the first line is read, so a condition can ask for them: the bytes
// are lda #3 and lda #16 for ACME, lda #4 for 64tass. The two commands also use the two spellings
// of -D that settings_of takes apart.
TEST(Sources, TakeNamesFromTheCommandLine) {
    reads_as_its_assembler({
        {"acme -DFLAG=3 -DOTHER=16 --cpu 6510 -f cbm -o {out} {in}",
         "* = $1000\n!ifdef FLAG {\n lda #FLAG\n} else {\n nop\n}\n!ifndef NONE { lda #OTHER }\n"},
        {"64tass -D FLAG=2 --m6502 -C -q -o {out} {in}",
         "* = $1000\n.if FLAG == 2\n lda #FLAG * 2\n.fi\n"                                       },
    });
}

// Covers the ways a loop can end. ACME's !for runs down when the end is below the start, giving 3,
// 2, 1, and 64tass's i -= 3 gives 8, 5, 2. A test at the end runs the body first: j goes from 2 to
// 5, then !byte j writes 5. The while * & 63 loop fills up to the next multiple of 64. Anonymous
// labels belong to their own pass, and later is used before it is defined.
TEST(Sources, RepeatAsTheLoopsSay) {
    reads_as_its_assembler({
        {acme, "* = $1000\n!for i, 0, 3 { !byte i * 2 }\n!for i, 3, 1 { !byte i }\n"
               "!set k = 0\n!while k < 3 {\n !byte k\n !set k = k + 1\n}\n"
               "!for r, 1, 2 {\n- dex\n bne -\n beq +\n nop\n+\n}\n"
               "!set i = 0\n!do {\n !byte i\n !set i = i + 1\n} until i = 3\n!set j = 0\n"
               "!do while j < 2 {\n !byte $10 + j\n !set j = j + 1\n}\n"
               "!do {\n!set j = j + 1\n} while j < 5\n!byte j\n"
               "!for i, 0, 2 { !word later + i }\nlater nop\n"
               "!for i, 0, 2 { !be16 $100 * i + 1, i }\n!do { !byte 7 } while * & 63\n"           },
        {tass, "* = $1000\n.for i = 0, i < 4, i += 1\n .byte i * 2\n.next\n"
               " .for i = 8, i > 0, i -= 3\n .byte i\n .endfor\n"
               " .rept 3\n nop\n .endrept\nk .var 1\nk .var k + 1\n .byte k\n"
               " .for i = 0, i < 2, i += 1\n- dex\n bne -\n .next\n"
               " .for i = 0, i < 3, i += 1\n .word later + i\n .next\nlater nop\n"
               " .for i = 0, i < 3, i += 1\n .char -i\n .next\n .rept 2\n .byte 1, 2\n .endrept\n"},
    });
}

// A loop's body of one piece of data, valued in each pass after the first
// without being read again, where loops nest, where it holds no values or
// other bytes, and where the piece is a macro's call.
TEST(Sources, RepeatOnePieceAsTheLoopsSay) {
    // The nested loops must count through 0 to 11, so the inner body has to see the outer
    // variable's new value in each of its passes. In put and five the body is one call, yet each
    // call makes an instruction and a byte. The last ACME loop has two pieces, for contrast.
    reads_as_its_assembler({
        {acme, "* = $1000\n!for i, 0, 2 { !for j, 0, 3 { !byte i * 4 + j } }\n"
               "!for i, 0, 2 { !hex 0102 }\n!for i, 1, 3 { !8 7 }\n"
               "!macro put .v {\n nop\n !byte .v\n}\n!for i, 0, 2 { +put i }\n"
               "!macro five {\n nop\n !byte 5\n}\n!for i, 0, 2 { +five }\n"
               "!for i, 0, 2 {\n !byte i\n !byte 9\n}\n"          },
        {tass, "* = $1000\n.for i = 0, i < 3, i += 1\n.for j = 0, j < 4, j += 1\n .byte i * 4 + j\n"
               ".next\n.next\n .rept 3\n .word $1234\n .endrept\n"},
    });
}

// What busgraf makes of a source: its bytes, or its fault.
std::string made_of(const std::string &source) {
    // Lists each loaded byte as address:value, such as 4096:234 for a nop at $1000, so that a byte
    // in the wrong place shows as well as a wrong byte. A fault gives a text of its own, with the
    // line and the reason, and can be compared in the same way.
    program p;
    code_error e;
    if (!assemble(source, true, text(), purpose::run, p, e))
        return "instruction " + std::to_string(e.instruction) + ", line " + std::to_string(e.line) +
               ": " + e.typed.c_str() + ": " + e.reason.c_str();
    std::string bytes;
    for (std::size_t a = 0; a < 0x10000; ++a)
        if (p.loaded[a])
            bytes += std::to_string(a) + ":" + std::to_string(p.memory[a]) + " ";
    return bytes;
}

// A loop's body of one piece of data is read once and valued in each pass
// after; the same body with a blank line after it is read in each pass.
// Both make the same bytes, or the same fault.
TEST(Sources, ValueABodyOfOnePieceAsItsReadingWould) {
    // The @ stands where the blank line goes. Several bodies run into a limit in a later pass: 252
    // + i passes 255 at i = 4, 124 + i passes 127 at i = 4, and from $fff0 there is room for eight
    // words of the ten. Others define a label in each pass or read the address. What matters is
    // that both readings end alike, in bytes or in a fault.
    const char *const sources[] = {
        "* = $1000\n!for i, 0, 255 {\n !byte 128 + 127 * sin(float(i) / 128 * 3.14159265)\n@}\n",
        "* = $1000\n!for i, 0, 3 {\n !for j, 0, 3 {\n  !be16 i * $100 + j, -j\n@ }\n}\n",
        "* = $1000\n!do {\n !byte 7, 8\n@} while * & 63\n nop\n",
        "* = $1000\n!for i, 0, 7 {\n !byte 252 + i\n@}\n",
        "* = $fff0\n!for i, 0, 9 {\n !word i\n@}\n",
        "* = $1000\n.for i = 0, i < 64, i += 1\n .char 64 - i * 2\n@.next\n",
        "* = $1000\n.for i = 0, i < 8, i += 1\n .char 124 + i\n@.next\n",
        "* = $1000\n.rept 5\n .byte 1, 2, 3\n@.endrept\n",
        "* = $1000\n!for i, 0, 2 {\nx !byte i\n@}\n",
        "* = $1000\n!for i, 0, 2 {\n.x !byte i\n@}\n",
        "* = $1000\n!for i, 0, 2 {\n !text \"ab\", i\n@}\n",
        "* = $1000\n!for i, 0, 2 {\n- !byte i\n@}\n jmp -\n",
    };
    for (const std::string with_mark : sources) {
        std::string one_piece = with_mark, two_pieces = with_mark;
        // One copy loses the mark, the other gets a line break for it. The break comes after the
        // piece, so a fault inside the body has the same line number in both and the texts can be
        // equal.
        one_piece.erase(one_piece.find('@'), 1);
        two_pieces.replace(two_pieces.find('@'), 1, "\n");
        EXPECT_EQ(made_of(one_piece), made_of(two_pieces)) << one_piece;
    }
}

// Each call must have labels of its own, or the two waits would clash over .l and l. Arguments go
// by name in ACME, with ~ for one passed by reference, and by number or name in 64tass. A macro
// may pass its own argument on: +outer 8 calls twice with 8 and 9 and gives 8, 9, 8.
TEST(Sources, CallMacrosAsTheAssemblersDo) {
    reads_as_its_assembler({
        {acme, "* = $1000\n!macro wait .n {\n ldx #.n\n.l dex\n bne .l\n}\n+wait 5\n+wait 7\n"
               "!macro inc16 ~.v {\n inc .v\n bne +\n inc .v + 1\n+\n}\ncnt = $fb\n+inc16 ~cnt\n"
               "!macro twice .a, .b { !byte .a, .b, .a }\n+twice 1, 2\n"
               "!macro outer .x { +twice .x, .x + 1 }\n+outer 8\n"                    },
        {tass, "* = $1000\nwait .macro\n ldx #\\1\nl dex\n bne l\n.endm\n #wait 5\n .wait 7\n"
               "pair .macro first, second\n .byte \\first, \\2\n .endm\n #pair 3, 4\n"},
    });
}

// The same name stands for a different address in each scope. ACME's three .x are at $1000, $1004
// and $1008. In 64tass blk.x reaches into the block from outside and gives $1000, although the
// outer x is at $1007.
TEST(Sources, KeepTheLabelsOfScopes) {
    reads_as_its_assembler({
        {acme, "* = $1000\n!zone a {\n.x nop\n jmp .x\n}\n!zone b {\n.x inx\n jmp .x\n}\n"
               ".x rts\n"                                          },
        {tass, "* = $1000\nblk .block\nx nop\n jmp x\n.bend\n jmp blk.x\nx rts\n"},
    });
}

TEST(Sources, ForceSizesAndMarkLabelsAsTheAssemblersDo) {
    reads_as_its_assembler({
        {acme, "* = $1000\n-: dex\n bne -\n beq +\n nop\n+: rts\n lda+2 $12\n lda+1 $12\n"
               " sta+2 zp,x\nzp = $fb\n"                                      },
        {tass, "* = $1000\n lda @w $12\n lda @b $12\n ldx @w $fb,y\n lda @w zp\nzp = $fb\n" },
 // glued to the operand; in a ca65 source, a local name of "@"
        {tass, "* = $1000\n lda @wlab\n lda @blab2\n sta @wlab2,x\n ldx @w$12\n rts\n"
               "lab = $12\nlab2 = $34\n"                                      },
        {ca65, ".org $0801\nstart: ldx #2\n@wait: dex\n bne @wait\n jmp @back\n@back: rts\n"},
    });
}

TEST(Sources, MakeRealValuesWholeAsEachAssemblerDoes) {
    reads_as_its_assembler({
        {acme, "* = $1000\n !byte 7/2, 1.5, 2.5, 1.9, -1.5, int(2.7), 3 * 1.5, sin(1)*100\n"
               " !byte cos(0)*10, 10 * 3.14159 / 4, float(7)/2, 0.5 + 0.5, 255.9, -0.5\n"
               "!for i, 0, 15 { !byte 128 + 127 * sin(float(i) / 8 * 3.14159265) }\n"
               " lda #2.5 * 2\n !byte 0.29 * 100, 1.15 * 100, 0.57 * 100\n"},
        {tass, "* = $1000\n .byte 7/2, 1.5, 2.5, 1.9, int(2.7), 3 * 1.5, sin(1)*100\n"
               " .byte cos(0)*10, 10*pi/4, 7.0/2, floor(2.7), round(2.5), round(3.5), abs(-3)\n"
               " .byte sqrt(16), ceil(2.1), 255.9\n .char -1.5, round(-2.5), -0.5\n"
               ".for i = 0, i < 16, i += 1\n .byte 128 + 127 * sin(i * pi / 8)\n .next\n"
               " .byte 0.29 * 100, 1.15 * 100, 0.57 * 100\n"               },
    });
}

// Labels inside the block count from $0400 while the bytes follow on from $1002. So lda copy reads
// $0400, jmp * jumps to $0403, and after the block the address is the real one again: after is
// $1008.
TEST(Sources, PlaceCodeThatRunsElsewhere) {
    reads_as_its_assembler({
        {acme, "* = $1000\n lda #<copy\n!pseudopc $0400 {\ncopy lda copy\n jmp *\n}\n"
               "after jmp after\n"},
        {tass, "* = $1000\n lda #<copy\n .logical $0400\ncopy lda copy\n jmp *\n .here\n"
               "after jmp after\n"},
    });
}

// ACME pads a file shorter than the length asked; 64tass names a path.
TEST(Sources, IncludeFilesByName) {
    // The number after the name differs in meaning. For ACME it is the length, so 5 gives "AB" and
    // three bytes of padding, and 1, 1 takes one byte after skipping one, "B". For 64tass it is
    // the bytes to skip, so 1 gives "B" too.
    reads_as_its_assembler({
        {acme, "* = $1000\n !bin \"d.bin\", 5\n !bin \"d.bin\", 1, 1\n nop\n",        {{"d.bin", "AB"}}},
        {tass,
         "* = $1000\npath = \"d.bin\"\n .binary path\n .binary \"d.bin\", 1\n nop\n", {{"d.bin", "AB"}}},
    });
}

// An included file's paths found from the folder ACME runs in where its own
// folder has none; !bin with its LENGTH left empty takes the rest.
TEST(Sources, FindPathsAsAcmeDoes) {
    reads_as_its_assembler({
        {acme,
         "* = $1000\n!source \"sub/load.a\"\n rts\n", {{"sub/load.a",
           " !bin \"sub/x.bin\",, 3\n !bin \"sub/x.bin\", 2, 1\n !src \"sub/more.a\"\n"},
          {"sub/x.bin", "ABCDEFGH"},
          {"sub/more.a", " nop\n"}}},
    });
}

// 64tass's closing words long and short, with a label before them; .while;
// the address moved on where code stands; room for values left unset.
TEST(Sources, ReadTassBlocksAndRoom) {
    reads_as_its_assembler({
        {tass, "* = $1000\nb .block\n nop\nx .endblock\n jmp b.x\nm .macro\n ldx #1\nfin .endm\n"
               " #m\n.for i = 0, i < 2, i += 1\n nop\n.endfor\n"
               "p .proc\n rts\n.endproc\n jsr p\n.logical $2000\n nop\n.endlogical\n"},
        {tass, "* = $1000\ni := 0\n.while i < 3\n .byte i\ni := i + 1\n.endwhile\n"
               "j := 0\n.while j < 2\n .byte $10 + j\nj := j + 1\n.next\n rts\n"     },
        {tass, "* = $1000\n nop\n * += 2\n rts\n * -= 1\n nop\n * = * + 1\n .byte 7\n"             },
        {tass, "* = $1000\n .byte 1, ?, 2\n .word ?, $1234\n .addr ?\n nop\n .byte ?\n"            },
    });
}

// 64tass's ranges in data, a value for each member with the arithmetic and
// the functions around it, and rad().
TEST(Sources, ListRangesAsTassDoes) {
    reads_as_its_assembler({
        {tass, "* = $1000\n .byte 10 + 5 * sin(range(256) * rad(360.0/256))\n .byte range(3)\n"
               " .word range(2, 8, 3) * 2\n .char range(3, 0, -1)\n"
               " .byte 128 + 127 * cos(rad(range(8) * 45.0))\n rts\n"},
    });
}

// 64tass's .segment, a macro whose names are those around its call, and
// sections placed where .dsection stands, their parts in the source's order
// from before and after it.
TEST(Sources, PlaceTassSegmentsAndSections) {
    reads_as_its_assembler({
        {tass, "* = $1000\nseg .segment\nlab nop\n.endsegment\n #seg\n jmp lab\n"
               "mac .macro\n ldx #\\1\n.endmacro\n #mac 4\n"
               ".section data\ntab .byte 1, 2\n.send\n lda tab\n rts\n.dsection data\n"
               ".section data\n .byte 3\n.endsection data\n"               },
        {tass, "* = $1000\n.dsection zp\n lda #<v\n.section zp\nv .word ?\n.send\n rts\n"},
    });
}

// ACME's macros of one name told apart by their parameters' count, a "~"
// parameter, a local name set, and a name used before the !set that gives
// it its value, which the passes give it.
TEST(Sources, ReadAcmeMacrosAndNamesAsTheyAre) {
    reads_as_its_assembler({
        {acme, "* = $1000\n!macro put .a {\n lda #.a\n}\n!macro put .a, .b {\n lda #.a\n"
               " ldx #.b\n}\n+put 1\n+put 2, 3\n!macro sw ~.v {\n.v = 9\n}\n+sw ~q\n lda #q\n"
               ".x = 5\n lda #.x\n"                           },
        {acme, "* = $1000\n lda #x\n!set x = 5\n lda #x\n!set x = 6\n rts\n"},
    });
}

// ca65's features as busgraf reads every source, C's comments where they
// are declared, .export, a global __NAME__, .res and .incbin. (ca65 has a
// name imported defined in no source of its own; busgraf reads one source,
// where the files that define it are included.)
TEST(Sources, ReadCa65AsItIs) {
    reads_as_its_assembler({
        {ca65,
         ".feature pc_assignment, labels_without_colons\n* = $0801\n"
         ".export bar\nbar lda #3\n__BAZ__ = 7\n@x: ldx #__BAZ__\n bne @x\nnext:\n"
         "@x: .res 3\n .res 2, $ea\n .incbin \"d.bin\"\n .incbin \"d.bin\", 1, 1\n rts\n", {{"d.bin", "ABC"}}},
        {ca65,    ".feature c_comments\n/* a comment\n over lines; \"quoted\" */\n.org $0801\n"
               " lda #1 /* here */\n .byte \"/* kept */\"\n rts /* end */\n"                                                                          },
    });
}

// ca65's segments where ld65 -t c64 puts them: the BASIC line at $0801,
// STARTUP, LOWCODE, CODE, RODATA, DATA and ONCE after it in that order,
// ZEROPAGE at $02 and BSS after the rest, neither in the file. (ld65 wants
// the ONCE segment that cc65's runtime has.)
TEST(Sources, LayOutCa65SegmentsAsLd65Does) {
    reads_as_its_assembler({
        {ca65_c64,
         ".segment \"STARTUP\"\n jmp start\n.segment \"CODE\"\nstart: lda #1\n rts\n"
         ".segment \"RODATA\"\n .byte 7\n.segment \"DATA\"\n .byte 8\n.segment \"BSS\"\n"
         "b: .res 2\n.segment \"ZEROPAGE\"\nzz: .res 1\n.segment \"LOWCODE\"\n nop\n.code\n"
         " lda zz\n lda b\n.rodata\n .byte 9\n.segment \"ONCE\"\n"},
    });
}

// 64tass leaves out a .proc that nothing refers to.
TEST(Sources, LeaveOutProceduresNothingCalls) {
    // A reference from a procedure that is itself left out must not count, and one that comes
    // after the body must: unused goes although it calls into used, and also stays for the jmp
    // below it. With unused gone, also is at $1007, which the jmp shows.
    reads_as_its_assembler({
        {tass, "* = $1000\n jsr used\n rts\nused .proc\n lda #1\nl rts\n .pend\n"
               "unused .proc\n jsr used.l\n .pend\nalso .proc\n nop\n .pend\n jmp also\n"},
    });
}

// An intro of a few hundred lines in each assembler's syntax: includes of
// names, macros, effects and data, a BASIC line, raster waits as macros (one
// after a label), sine and cosine tables, scopes, a procedure left out.
TEST(Sources, ReadIntrosAsTheirAssemblers) {
    // The main source becomes in.s, while the other files keep their names, since the sources
    // include them by these.
    reads_as_its_assembler({
        {acme,
         fixture("intro.asm"),
         {{"intro_defs.asm", fixture("intro_defs.asm")},
          {"intro_fx.asm", fixture("intro_fx.asm")},
          {"intro_logo.bin", fixture("intro_logo.bin")}}},
        {tass,
         fixture("intro.s"),
         {{"intro_defs.s", fixture("intro_defs.s")},
          {"intro_fx.s", fixture("intro_fx.s")},
          {"intro_logo.bin", fixture("intro_logo.bin")}}},
    });
}
