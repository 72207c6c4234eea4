// C64 program files, as the assemblers write them, and the label files
// that come with them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "cpu/program.h"
#include "text.h"

// A program file: two bytes of load address, low first, then the bytes.
struct prg {
    std::uint16_t load;
    std::vector<std::uint8_t> memory; // 64 KiB with the bytes at their place
    std::vector<std::uint8_t> loaded; // 0 or 1, for each address
    std::uint16_t start; // the SYS address of a BASIC line at $0801, else the load address
};

// The program in the bytes of a file. False with the reason when they are
// shorter than three bytes or run past $ffff.
bool read_prg(std::string_view bytes, prg &p, const char *&reason);

// The labels of a file, in its order: lines "al C:c000 .name" of the VICE
// monitor's form (the "C:" and the dot may be missing), and lines "name =
// $c000" as ACME's and 64tass's -l write them, the words apart by tabs or
// blanks, the value $ and up to four hex digits or a decimal up to 65535,
// a "; comment" after it. Other lines are skipped.
std::vector<label> read_labels(std::string_view file);
