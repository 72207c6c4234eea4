// The NMOS 6510's 256 opcodes: each one's mnemonic and addressing mode, the
// kind of work its mnemonic does, and the reads and writes that follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class op_kind {
    read,      // reads its operand (and NOP in every mode)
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
    jam,       // stops the CPU
};

enum class address_mode { imp, acc, imm, zp, zpx, zpy, abs, abx, aby, izx, izy, ind, rel };

// The mnemonics, the documented ones first, then the undocumented ones under
// the names of the usual references, then the two interrupt entries, which
// the trace runs as instructions but which have no opcode.
// NOLINTBEGIN(readability-identifier-naming): the mnemonics in capitals, as
// the references write them, and as "and" could not be a name.
// clang-format off
enum class mnemonic_id : unsigned char {
    ADC, AND, ASL, BCC, BCS, BEQ, BIT, BMI, BNE, BPL, BRK, BVC, BVS, CLC,
    CLD, CLI, CLV, CMP, CPX, CPY, DEC, DEX, DEY, EOR, INC, INX, INY, JMP,
    JSR, LDA, LDX, LDY, LSR, NOP, ORA, PHA, PHP, PLA, PLP, ROL, ROR, RTI,
    RTS, SBC, SEC, SED, SEI, STA, STX, STY, TAX, TAY, TSX, TXA, TXS, TYA,
    SLO, RLA, SRE, RRA, SAX, LAX, DCP, ISC, ANC, ALR, ARR, SBX, ANE, LXA,
    LAS, SHA, SHX, SHY, TAS, JAM,
    IRQ, NMI,
};
// clang-format on
// NOLINTEND(readability-identifier-naming)

struct mnemonic_info {
    char name[4];
    op_kind kind;
    char aliases[3][4]; // the other names the assemblers know it by; empty where none
};

const mnemonic_info &info_of(mnemonic_id m);

// The mnemonic of that name or alias, in any letter case. False when there
// is none.
bool find_mnemonic(std::string_view name, mnemonic_id &m);

struct opcode {
    mnemonic_id mnemonic;
    address_mode mode;
    bool undocumented;
};

const opcode &opcode_of(std::uint8_t byte);

// The opcode an assembler writes for the mnemonic in the mode: the
// documented one where there is one, else the first in opcode order. False
// when the mnemonic has no such mode (IRQ and NMI have none at all).
bool encode(mnemonic_id m, address_mode mode, std::uint8_t &byte);

// Whether the mnemonic is IRQ or NMI: the trace's interrupt entries, which
// have no opcode.
bool is_interrupt_entry(mnemonic_id m);

// Whether the mnemonic has the mode; IRQ and NMI have imp.
bool has_mode(mnemonic_id m, address_mode mode);

// The mode's short name, as the reference tables write it: "imp", "zpx" ...
const char *mode_name(address_mode mode);

// The bytes that follow an opcode of the mode.
int operand_size(address_mode mode);

// The accesses of the kind in the mode, "R" a read and "W" a write, in the
// order the CPU makes them; empty where the kind has no such mode. A page
// crossed by an indexed read, and a branch taken, add reads to these.
const char *accesses_of(op_kind kind, address_mode mode);

// Whether the kind in the mode reads one more cycle when its index crosses
// a page: the indexed reads, abx, aby and izy.
bool reads_across_pages(op_kind kind, address_mode mode);

// The most accesses an instruction makes: eight, as a read-modify-write in
// izx or izy makes; no added read takes another past it.
constexpr int max_accesses = 8;

// The instruction at address pc whose opcode and operand bytes are given,
// as text: "lda #$01", "sta ($12),y", "bne $c002"; where a name is given,
// it stands in place of the operand's "$" and digits: "bne loop", "jmp
// (vector)". Returns its length; out has room for max_disassembly
// characters, the name's and the zero after them.
constexpr int max_disassembly = 12;
int disassemble(std::uint16_t pc, const std::uint8_t bytes[3], char *out,
                const char *name = nullptr);

// The place an instruction sends the code to, where its operand is one: a
// branch's target, JMP's and JSR's address, JMP ($xxxx)'s pointer; -1 for
// every other instruction.
int place_of(std::uint16_t pc, const std::uint8_t bytes[3]);
