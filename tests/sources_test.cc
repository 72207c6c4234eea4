// Sources in the forms that published C64 sources use, read by busgraf and
// by the real assembler of their spelling: the same bytes at the same
// addresses.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "asm/assembler.h"
#include "assembler_tool.h"

namespace {

struct source_case {
    const char *tool; // "acme" or "64tass", and its options
    const char *source;
    std::vector<std::pair<const char *, const char *>> files; // that it includes
};

const char acme[] = "acme --cpu 6510 -f cbm -o {out} {in}";
const char tass[] = "64tass --m6502 -C -q -o {out} {in}";

// What busgraf makes of the folder's in.s, as a program file: its load
// address, then its bytes from the first loaded to the last.
std::string busgraf_prg(const scratch_folder &folder, std::string &fault) {
    const std::string path = folder.path + "/in.s";
    program p;
    code_error e;
    if (!assemble(file_text(path), true, text(path.c_str()), purpose::run, p, e)) {
        fault = "instruction " + std::to_string(e.instruction) + ", " + e.file.c_str() + " line " +
                std::to_string(e.line) + ": " + e.typed.c_str() + ": " + e.reason.c_str();
        return "";
    }
    std::size_t first = 0, last = 0xffff;
    while (first < 0x10000 && !p.loaded[first])
        ++first;
    while (last > first && !p.loaded[last])
        --last;
    if (first == 0x10000)
        return "";
    std::string prg = {static_cast<char>(first & 0xff), static_cast<char>(first >> 8)};
    return prg + std::string(p.memory.begin() + static_cast<long>(first),
                             p.memory.begin() + static_cast<long>(last) + 1);
}

void reads_as_its_assembler(const std::vector<source_case> &cases) {
    for (const source_case &c : cases) {
        const std::string tool = std::string(c.tool).substr(0, std::string(c.tool).find(' '));
        if (!have_tool(tool.c_str()))
            GTEST_SKIP() << tool << " is not installed";
        const scratch_folder folder;
        std::system(("mkdir -p " + folder.path + "/sub").c_str());
        folder.write("in.s", c.source);
        for (const auto &[name, contents] : c.files)
            folder.write(name, contents);
        const assembled_files real = run_in(folder, c.tool);
        std::string fault;
        EXPECT_TRUE(real.ran) << c.tool << " fails on\n" << c.source;
        EXPECT_EQ(busgraf_prg(folder, fault), real.out) << c.source << fault;
    }
}

} // namespace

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
