// The CPU's instructions as the bus sees them: each mnemonic's kind and
// addressing modes, and the reads and writes that a kind makes in a mode.
#pragma once

#include <cstddef>

enum class op_kind {
    read,      // reads its operand
    write,     // writes it
    modify,    // reads it, writes it back, writes the result
    implied,   // works on registers and flags
    push,      // PHA PHP
    pull,      // PLA PLP
    call,      // JSR
    ret,       // RTS RTI
    interrupt, // BRK, and the entry of an IRQ or NMI
    jump,      // JMP
    branch,    // the conditional branches
};

enum class address_mode { imp, acc, imm, zp, zpx, zpy, abs, abx, aby, izx, izy, ind, rel };

// Texts in place rather than pointers, as each pointer in a table is one
// more relocation for the loader in every run of the tool.
struct mnemonic {
    char name[4];
    op_kind kind;
    char modes[32]; // the mode names, as mode_name gives them, blank-separated
};

// The mnemonic of that name, in any letter case; null when there is none.
const mnemonic *find_mnemonic(const char *name, std::size_t length);

// The mode's short name, as the reference tables write it: "imp", "zpx" ...
const char *mode_name(address_mode mode);

bool has_mode(const mnemonic &m, address_mode mode);

// The accesses of the kind in the mode, "R" a read and "W" a write, in the
// order the CPU makes them; empty where the kind has no such mode. A page
// crossed by an indexed read, and a branch taken, add reads to these.
const char *accesses_of(op_kind kind, address_mode mode);

// The most accesses an instruction makes: seven, as an interrupt entry and
// a read-modify-write in abx make; no added read takes another past it.
constexpr int max_accesses = 7;
