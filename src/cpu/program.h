// A program as the CPU has it: its bytes at their addresses, its names, and
// the instructions of its source as written, for the trace.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "cpu/opcodes.h"
#include "text.h"

struct instruction {
    text code; // its words as typed, without the label, one blank apart
    long line; // its line in a file, from 1; 0 in a --code text
    std::uint16_t address;
    mnemonic_id mnemonic;
    address_mode mode;
    // The trace's accesses: "R" and "W" in order, with the reads that
    // "taken" and "cross" add, ended by a zero.
    char accesses[max_accesses + 1];
    int access_count; // of them
};

// A name of the code and its address.
struct label {
    text name;
    std::uint16_t address;
};

struct program {
    std::vector<instruction> instructions; // for the trace; a run's holds its first alone
    std::vector<std::uint8_t> memory;      // 64 KiB, 0 wherever the code puts nothing
    std::vector<std::uint8_t> loaded;      // 0 or 1 for each address: the bytes the code puts there
    std::map<text, std::uint16_t, std::less<>> names; // for a run: the global names asked for
    std::vector<label> labels; // where asked for: every label of the source, in its order
};
