// C64 program files, as the assemblers write them, and the label files of
// the VICE monitor's form that come with them.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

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

// The labels of a file of lines "al C:c000 .name" (the "C:" and the dot may
// be missing); other lines are skipped. Names map to their addresses; the
// first of a name wins.
std::map<text, std::uint16_t, std::less<>> read_labels(std::string_view file);
