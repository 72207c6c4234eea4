/*
 * Keeps the 6510's instruction set as constant tables and answers look-ups on them: a byte to its
 * mnemonic and mode, a name to its mnemonic, a mnemonic and mode back to a byte, and instruction
 * bytes to text. The opcode matrix is the source for both directions; the table for encoding is
 * derived from it, and the one for names from the mnemonic list, each on first use and read-only
 * afterwards. Most look-ups index directly by the numeric value of mnemonic_id, op_kind or
 * address_mode, so those enums and the tables here must change together. The static_asserts catch
 * a wrong number of rows, but not two rows swapped.
 */
#include "cpu/opcodes.h"

#include <algorithm>
#include <iterator>

#include "text.h"

namespace {

using M = mnemonic_id;
using K = op_kind;

// clang-format off
// In the order of mnemonic_id.
const mnemonic_info mnemonics[] = {
    {"adc", K::read,      {}}, {"and", K::read,      {}}, {"asl", K::modify,    {}},
    {"bcc", K::branch,    {}}, {"bcs", K::branch,    {}}, {"beq", K::branch,    {}},
    {"bit", K::read,      {}}, {"bmi", K::branch,    {}}, {"bne", K::branch,    {}},
    {"bpl", K::branch,    {}}, {"brk", K::interrupt, {}}, {"bvc", K::branch,    {}},
    {"bvs", K::branch,    {}}, {"clc", K::implied,   {}}, {"cld", K::implied,   {}},
    {"cli", K::implied,   {}}, {"clv", K::implied,   {}}, {"cmp", K::read,      {}},
    {"cpx", K::read,      {}}, {"cpy", K::read,      {}}, {"dec", K::modify,    {}},
    {"dex", K::implied,   {}}, {"dey", K::implied,   {}}, {"eor", K::read,      {}},
    {"inc", K::modify,    {}}, {"inx", K::implied,   {}}, {"iny", K::implied,   {}},
    {"jmp", K::jump,      {}}, {"jsr", K::call,      {}}, {"lda", K::read,      {}},
    {"ldx", K::read,      {}}, {"ldy", K::read,      {}}, {"lsr", K::modify,    {}},
    {"nop", K::read,      {}}, {"ora", K::read,      {}}, {"pha", K::push,      {}},
    {"php", K::push,      {}}, {"pla", K::pull,      {}}, {"plp", K::pull,      {}},
    {"rol", K::modify,    {}}, {"ror", K::modify,    {}}, {"rti", K::ret,       {}},
    {"rts", K::ret,       {}}, {"sbc", K::read,      {}}, {"sec", K::implied,   {}},
    {"sed", K::implied,   {}}, {"sei", K::implied,   {}}, {"sta", K::write,     {}},
    {"stx", K::write,     {}}, {"sty", K::write,     {}}, {"tax", K::implied,   {}},
    {"tay", K::implied,   {}}, {"tsx", K::implied,   {}}, {"txa", K::implied,   {}},
    {"txs", K::implied,   {}}, {"tya", K::implied,   {}},
    {"slo", K::modify,    {"aso"}},        {"rla", K::modify, {}},
    {"sre", K::modify,    {"lse"}},        {"rra", K::modify, {}},
    {"sax", K::write,     {}},             {"lax", K::read,   {}},
    {"dcp", K::modify,    {"dcm"}},        {"isc", K::modify, {"isb", "ins"}},
    {"anc", K::read,      {}},             {"alr", K::read,   {"asr"}},
    {"arr", K::read,      {}},             {"sbx", K::read,   {"axs"}},
    {"ane", K::read,      {"xaa"}},        {"lxa", K::read,   {}},
    {"las", K::read,      {"lae", "lds"}}, {"sha", K::write,  {"ahx"}},
    {"shx", K::write,     {}},             {"shy", K::write,  {}},
    {"tas", K::write,     {"shs"}},        {"jam", K::jam,    {"kil", "hlt"}},
    {"irq", K::interrupt, {}},             {"nmi", K::interrupt, {}},
};
// Takes NMI as the last enumerator: a mnemonic added after it would escape this check and also the
// size of encoding_table.
static_assert(std::size(mnemonics) == static_cast<std::size_t>(M::NMI) + 1,
              "a name for every mnemonic, in the order of mnemonic_id");

constexpr address_mode imp = address_mode::imp, acc = address_mode::acc, imm = address_mode::imm,
                       zp = address_mode::zp, zpx = address_mode::zpx, zpy = address_mode::zpy,
                       abs = address_mode::abs, abx = address_mode::abx, aby = address_mode::aby,
                       izx = address_mode::izx, izy = address_mode::izy, ind = address_mode::ind,
                       rel = address_mode::rel;
// One letter a column of the matrix: documented, undocumented.
constexpr bool D = false, U = true; // NOLINT(readability-identifier-naming)

// The opcode matrix as the references draw it: a row for the high nibble,
// the low nibble across, each half of a row on a line of its own.
const opcode opcodes[256] = {
//     x0            x1            x2            x3            x4            x5            x6            x7
/*0x*/ {M::BRK,imp,D},{M::ORA,izx,D},{M::JAM,imp,U},{M::SLO,izx,U},{M::NOP,zp ,U},{M::ORA,zp ,D},{M::ASL,zp ,D},{M::SLO,zp ,U},
       {M::PHP,imp,D},{M::ORA,imm,D},{M::ASL,acc,D},{M::ANC,imm,U},{M::NOP,abs,U},{M::ORA,abs,D},{M::ASL,abs,D},{M::SLO,abs,U},
/*1x*/ {M::BPL,rel,D},{M::ORA,izy,D},{M::JAM,imp,U},{M::SLO,izy,U},{M::NOP,zpx,U},{M::ORA,zpx,D},{M::ASL,zpx,D},{M::SLO,zpx,U},
       {M::CLC,imp,D},{M::ORA,aby,D},{M::NOP,imp,U},{M::SLO,aby,U},{M::NOP,abx,U},{M::ORA,abx,D},{M::ASL,abx,D},{M::SLO,abx,U},
/*2x*/ {M::JSR,abs,D},{M::AND,izx,D},{M::JAM,imp,U},{M::RLA,izx,U},{M::BIT,zp ,D},{M::AND,zp ,D},{M::ROL,zp ,D},{M::RLA,zp ,U},
       {M::PLP,imp,D},{M::AND,imm,D},{M::ROL,acc,D},{M::ANC,imm,U},{M::BIT,abs,D},{M::AND,abs,D},{M::ROL,abs,D},{M::RLA,abs,U},
/*3x*/ {M::BMI,rel,D},{M::AND,izy,D},{M::JAM,imp,U},{M::RLA,izy,U},{M::NOP,zpx,U},{M::AND,zpx,D},{M::ROL,zpx,D},{M::RLA,zpx,U},
       {M::SEC,imp,D},{M::AND,aby,D},{M::NOP,imp,U},{M::RLA,aby,U},{M::NOP,abx,U},{M::AND,abx,D},{M::ROL,abx,D},{M::RLA,abx,U},
/*4x*/ {M::RTI,imp,D},{M::EOR,izx,D},{M::JAM,imp,U},{M::SRE,izx,U},{M::NOP,zp ,U},{M::EOR,zp ,D},{M::LSR,zp ,D},{M::SRE,zp ,U},
       {M::PHA,imp,D},{M::EOR,imm,D},{M::LSR,acc,D},{M::ALR,imm,U},{M::JMP,abs,D},{M::EOR,abs,D},{M::LSR,abs,D},{M::SRE,abs,U},
/*5x*/ {M::BVC,rel,D},{M::EOR,izy,D},{M::JAM,imp,U},{M::SRE,izy,U},{M::NOP,zpx,U},{M::EOR,zpx,D},{M::LSR,zpx,D},{M::SRE,zpx,U},
       {M::CLI,imp,D},{M::EOR,aby,D},{M::NOP,imp,U},{M::SRE,aby,U},{M::NOP,abx,U},{M::EOR,abx,D},{M::LSR,abx,D},{M::SRE,abx,U},
/*6x*/ {M::RTS,imp,D},{M::ADC,izx,D},{M::JAM,imp,U},{M::RRA,izx,U},{M::NOP,zp ,U},{M::ADC,zp ,D},{M::ROR,zp ,D},{M::RRA,zp ,U},
       {M::PLA,imp,D},{M::ADC,imm,D},{M::ROR,acc,D},{M::ARR,imm,U},{M::JMP,ind,D},{M::ADC,abs,D},{M::ROR,abs,D},{M::RRA,abs,U},
/*7x*/ {M::BVS,rel,D},{M::ADC,izy,D},{M::JAM,imp,U},{M::RRA,izy,U},{M::NOP,zpx,U},{M::ADC,zpx,D},{M::ROR,zpx,D},{M::RRA,zpx,U},
       {M::SEI,imp,D},{M::ADC,aby,D},{M::NOP,imp,U},{M::RRA,aby,U},{M::NOP,abx,U},{M::ADC,abx,D},{M::ROR,abx,D},{M::RRA,abx,U},
/*8x*/ {M::NOP,imm,U},{M::STA,izx,D},{M::NOP,imm,U},{M::SAX,izx,U},{M::STY,zp ,D},{M::STA,zp ,D},{M::STX,zp ,D},{M::SAX,zp ,U},
       {M::DEY,imp,D},{M::NOP,imm,U},{M::TXA,imp,D},{M::ANE,imm,U},{M::STY,abs,D},{M::STA,abs,D},{M::STX,abs,D},{M::SAX,abs,U},
/*9x*/ {M::BCC,rel,D},{M::STA,izy,D},{M::JAM,imp,U},{M::SHA,izy,U},{M::STY,zpx,D},{M::STA,zpx,D},{M::STX,zpy,D},{M::SAX,zpy,U},
       {M::TYA,imp,D},{M::STA,aby,D},{M::TXS,imp,D},{M::TAS,aby,U},{M::SHY,abx,U},{M::STA,abx,D},{M::SHX,aby,U},{M::SHA,aby,U},
/*Ax*/ {M::LDY,imm,D},{M::LDA,izx,D},{M::LDX,imm,D},{M::LAX,izx,U},{M::LDY,zp ,D},{M::LDA,zp ,D},{M::LDX,zp ,D},{M::LAX,zp ,U},
       {M::TAY,imp,D},{M::LDA,imm,D},{M::TAX,imp,D},{M::LXA,imm,U},{M::LDY,abs,D},{M::LDA,abs,D},{M::LDX,abs,D},{M::LAX,abs,U},
/*Bx*/ {M::BCS,rel,D},{M::LDA,izy,D},{M::JAM,imp,U},{M::LAX,izy,U},{M::LDY,zpx,D},{M::LDA,zpx,D},{M::LDX,zpy,D},{M::LAX,zpy,U},
       {M::CLV,imp,D},{M::LDA,aby,D},{M::TSX,imp,D},{M::LAS,aby,U},{M::LDY,abx,D},{M::LDA,abx,D},{M::LDX,aby,D},{M::LAX,aby,U},
/*Cx*/ {M::CPY,imm,D},{M::CMP,izx,D},{M::NOP,imm,U},{M::DCP,izx,U},{M::CPY,zp ,D},{M::CMP,zp ,D},{M::DEC,zp ,D},{M::DCP,zp ,U},
       {M::INY,imp,D},{M::CMP,imm,D},{M::DEX,imp,D},{M::SBX,imm,U},{M::CPY,abs,D},{M::CMP,abs,D},{M::DEC,abs,D},{M::DCP,abs,U},
/*Dx*/ {M::BNE,rel,D},{M::CMP,izy,D},{M::JAM,imp,U},{M::DCP,izy,U},{M::NOP,zpx,U},{M::CMP,zpx,D},{M::DEC,zpx,D},{M::DCP,zpx,U},
       {M::CLD,imp,D},{M::CMP,aby,D},{M::NOP,imp,U},{M::DCP,aby,U},{M::NOP,abx,U},{M::CMP,abx,D},{M::DEC,abx,D},{M::DCP,abx,U},
/*Ex*/ {M::CPX,imm,D},{M::SBC,izx,D},{M::NOP,imm,U},{M::ISC,izx,U},{M::CPX,zp ,D},{M::SBC,zp ,D},{M::INC,zp ,D},{M::ISC,zp ,U},
       {M::INX,imp,D},{M::SBC,imm,D},{M::NOP,imp,D},{M::SBC,imm,U},{M::CPX,abs,D},{M::SBC,abs,D},{M::INC,abs,D},{M::ISC,abs,U},
/*Fx*/ {M::BEQ,rel,D},{M::SBC,izy,D},{M::JAM,imp,U},{M::ISC,izy,U},{M::NOP,zpx,U},{M::SBC,zpx,D},{M::INC,zpx,D},{M::ISC,zpx,U},
       {M::SED,imp,D},{M::SBC,aby,D},{M::NOP,imp,U},{M::ISC,aby,U},{M::NOP,abx,U},{M::SBC,abx,D},{M::INC,abx,D},{M::ISC,abx,U},
};

// The one mode of a mnemonic that another's opcode serves: LAX # is the
// opcode of LXA.
struct shared_opcode {
    // The mnemonic as the source spells it, not the one the matrix holds at that byte.
    mnemonic_id mnemonic;
    address_mode mode;
    std::uint8_t byte;
};
// The matrix can name only one mnemonic for a byte, and at $ab it has LXA. So LAX # encodes to
// $ab, while $ab looked up or disassembled comes back as lxa.
const shared_opcode shared_opcodes[] = {{M::LAX, imm, 0xab}};

// Three letters at most, as each entry has four chars with the terminator.
const char mode_names[][4] = {"imp", "acc", "imm", "zp",  "zpx", "zpy", "abs",
                              "abx", "aby", "izx", "izy", "ind", "rel"};
constexpr std::size_t mode_count = std::size(mode_names);
static_assert(mode_count == static_cast<std::size_t>(address_mode::rel) + 1,
              "a name for every mode, in the order of address_mode");

// The accesses of each kind in each mode, in the order of op_kind and of
// address_mode.
const char accesses[][mode_count][max_accesses + 1] = {
//   imp        acc   imm   zp       zpx       zpy     abs       abx        aby        izx         izy         ind      rel
    {"RR",      "",   "RR", "RRR",   "RRRR",   "RRRR", "RRRR",   "RRRR",    "RRRR",    "RRRRRR",   "RRRRR",    "",      ""  }, // read
    {"",        "",   "",   "RRW",   "RRRW",   "RRRW", "RRRW",   "RRRRW",   "RRRRW",   "RRRRRW",   "RRRRRW",   "",      ""  }, // write
    {"",        "RR", "",   "RRRWW", "RRRRWW", "",     "RRRRWW", "RRRRRWW", "RRRRRWW", "RRRRRRWW", "RRRRRRWW", "",      ""  }, // modify
    {"RR",      "",   "",   "",      "",       "",     "",       "",        "",        "",         "",         "",      ""  }, // implied
    {"RRW",     "",   "",   "",      "",       "",     "",       "",        "",        "",         "",         "",      ""  }, // push
    {"RRRR",    "",   "",   "",      "",       "",     "",       "",        "",        "",         "",         "",      ""  }, // pull
    {"",        "",   "",   "",      "",       "",     "RRRWWR", "",        "",        "",         "",         "",      ""  }, // call
    {"RRRRRR",  "",   "",   "",      "",       "",     "",       "",        "",        "",         "",         "",      ""  }, // ret
    {"RRWWWRR", "",   "",   "",      "",       "",     "",       "",        "",        "",         "",         "",      ""  }, // interrupt
    {"",        "",   "",   "",      "",       "",     "RRR",    "",        "",        "",         "",         "RRRRR", ""  }, // jump
    {"",        "",   "",   "",      "",       "",     "",       "",        "",        "",         "",         "",      "RR"}, // branch
    {"",        "",   "",   "",      "",       "",     "",       "",        "",        "",         "",         "",      ""  }, // jam
};
// Each string of the table has one letter a cycle, so its length is the instruction's base cycle
// count: STA abs,x is RRRRW, 5 cycles.
static_assert(std::size(accesses) == static_cast<std::size_t>(op_kind::jam) + 1,
              "a row for every kind, in the order of op_kind");
// clang-format on

} // namespace

// Indexes without a range check, so m must be a real enumerator; IRQ and NMI are fine, having rows
// of their own at the end. The reference is to a constant table and stays valid for the whole run.
const mnemonic_info &info_of(mnemonic_id m) {
    return mnemonics[static_cast<int>(m)];
}

// A name of three letters as a number below 26^3, letter case folded; -1
// for any other name.
constexpr int key_count = 26 * 26 * 26;

// Reads the name as a number in base 26 with a = 0. For "lda" the key goes 11, then 11 * 26 + 3 =
// 289, then 289 * 26 + 0 = 7514; "zzz" gives 17575, the last index below key_count.
static int name_key(std::string_view name) {
    if (name.size() != 3)
        return -1;
    int key = 0;
    for (char c : name) {
        const char lower = lower_case(c);
        // Checked after folding, so digits and punctuation are turned away here and can't produce
        // a key outside the table.
        if (lower < 'a' || lower > 'z')
            return -1;
        key = key * 26 + (lower - 'a');
    }
    return key;
}

// Each name's and alias's mnemonic by its key, made once from the table.
struct name_table {
    // Index plus one, because 0 has to mean that no mnemonic has this key; ADC, whose index is 0,
    // is stored as 1.
    unsigned char mnemonic_plus_one[key_count];
};

// The table is a local static: the first call fills it, and later calls only return it.
static const name_table &names() {
    static const name_table table = [] {
        // The zeroes matter: find_mnemonic takes a 0 as an unknown name.
        name_table t = {};
        for (std::size_t i = 0; i < std::size(mnemonics); ++i) {
            const auto m = static_cast<unsigned char>(i + 1);
            // Relies on every name in the table being exactly three letters: name_key would give
            // -1 for another, and the write would land before the array. The same holds for the
            // aliases, which is why unused alias slots are skipped below. If two rows shared a
            // spelling, the later one would win.
            t.mnemonic_plus_one[name_key(mnemonics[i].name)] = m;
            for (const char *alias : mnemonics[i].aliases)
                if (alias[0] != '\0')
                    t.mnemonic_plus_one[name_key(alias)] = m;
        }
        return t;
    }();
    return table;
}

// Takes main names and aliases in either letter case, so "ISB" and "isc" both give ISC. It also
// accepts "irq" and "nmi", which have no opcode; a caller that wants an instruction has to tell
// them apart with is_interrupt_entry. On failure m is left as it was.
bool find_mnemonic(std::string_view name, mnemonic_id &m) {
    const int key = name_key(name);
    if (key < 0 || names().mnemonic_plus_one[key] == 0)
        return false;
    m = static_cast<mnemonic_id>(names().mnemonic_plus_one[key] - 1);
    return true;
}

// The matrix has an entry for all 256 values, so any byte is a valid index and there is no failure
// to report.
const opcode &opcode_of(std::uint8_t byte) {
    return opcodes[byte];
}

// Derived from the matrix once, on the first look-up.
struct encoding_table {
    // A short, since it must hold every byte from 0 to 255 and also -1; 0 can't stand for none, as
    // it is BRK's opcode.
    short byte[static_cast<int>(mnemonic_id::NMI) + 1][mode_count]; // -1: none
};

// Turns the matrix round: each byte is entered under its mnemonic and mode, and where several
// bytes share a pair, one is chosen.
static encoding_table make_encodings() {
    encoding_table t;
    // t starts uninitialised, and pairs without an opcode are not written by the loop below, so
    // all slots need their -1 first.
    for (auto &row : t.byte)
        std::fill(std::begin(row), std::end(row), short{-1});
    for (int b = 255; b >= 0; --b) { // so that the first in opcode order is kept
        const opcode &o = opcodes[b];
        short &slot = t.byte[static_cast<int>(o.mnemonic)][static_cast<int>(o.mode)];
        // A byte takes the slot if it is empty, if it holds an undocumented opcode, or if the new
        // one is documented. So a documented opcode beats any undocumented one, and among equals
        // the lowest byte stays. For NOP without operand, $fa comes first, $ea replaces it, and
        // $da and those below can't displace $ea; for ANC #, $2b gives way to $0b. The test for a
        // negative slot must come first, as it keeps -1 from indexing opcodes.
        if (slot < 0 || opcodes[slot].undocumented || !o.undocumented)
            slot = static_cast<short>(b);
    }
    // Written without regard to what the scan left, so an entry here overrides the matrix for its
    // pair.
    for (const shared_opcode &s : shared_opcodes)
        t.byte[static_cast<int>(s.mnemonic)][static_cast<int>(s.mode)] = s.byte;
    return t;
}

// Returns false and leaves byte alone when the mnemonic lacks the mode. IRQ and NMI fail in every
// mode, since the matrix has no opcode for them.
bool encode(mnemonic_id m, address_mode mode, std::uint8_t &byte) {
    static const encoding_table table = make_encodings();
    const short b = table.byte[static_cast<int>(m)][static_cast<int>(mode)];
    if (b < 0)
        return false;
    byte = static_cast<std::uint8_t>(b);
    return true;
}

// These two have a name and an access sequence but no opcode. BRK is of the same kind, yet is not
// counted here, as it is a real instruction at $00.
bool is_interrupt_entry(mnemonic_id m) {
    return m == mnemonic_id::IRQ || m == mnemonic_id::NMI;
}

// The interrupt entries are answered first because encode would refuse them, though their accesses
// are listed under imp.
bool has_mode(mnemonic_id m, address_mode mode) {
    if (is_interrupt_entry(m))
        return mode == address_mode::imp;
    std::uint8_t unused;
    return encode(m, mode, unused);
}

const char *mode_name(address_mode mode) {
    return mode_names[static_cast<int>(mode)];
}

// The bytes after the opcode, so an instruction is one longer than this.
int operand_size(address_mode mode) {
    switch (mode) {
    case address_mode::imp:
    case address_mode::acc:
        return 0;
    case address_mode::abs:
    case address_mode::abx:
    case address_mode::aby:
    case address_mode::ind:
        return 2;
    // Includes rel: a branch stores one offset byte, even though its target is displayed with four
    // digits.
    default:
        return 1;
    }
}

// For a branch this is the sequence when it is not taken, and for an indexed read the one without
// a page crossing; the extra cycles are not in the string.
const char *accesses_of(op_kind kind, address_mode mode) {
    return accesses[static_cast<int>(kind)][static_cast<int>(mode)];
}

// Tells which instructions take one more read when indexing carries into the high byte, as LDA
// $10f0,x does with x = $20. Writes and modifies in these modes make that read every time, so it
// is already in their strings: RRRR for LDA abs,x against RRRRW for STA abs,x.
bool reads_across_pages(op_kind kind, address_mode mode) {
    return kind == op_kind::read &&
           (mode == address_mode::abx || mode == address_mode::aby || mode == address_mode::izy);
}

namespace {

// The operand of each mode as the disassembly writes it: "#" before it,
// then $ and 2 or 4 hex digits, then ",x" ... after it.
struct operand_form {
    char before[3];
    int digits; // 0: no operand
    char after[4];
};

// clang-format off
const operand_form operand_forms[] = {
    {"",  0, ""},    {"",  0, ""},    {"#", 2, ""},    {"",  2, ""},    {"",  2, ",x"},
    {"",  2, ",y"},  {"",  4, ""},    {"",  4, ",x"},  {"",  4, ",y"},  {"(", 2, ",x)"},
    {"(", 2, "),y"}, {"(", 4, ")"},   {"",  4, ""},
};
// clang-format on
static_assert(std::size(operand_forms) == mode_count, "a form for every mode, in its order");

// Copies without the terminator and returns the new end, so calls can be nested; the caller
// provides the room and ends the string.
char *put(char *out, const char *text) {
    while (*text != '\0')
        *out++ = *text++;
    return out;
}

// The value an operand shows: a branch its target.
unsigned operand_value(std::uint16_t pc, const std::uint8_t bytes[3]) {
    const opcode &o = opcodes[bytes[0]];
    // The branch case must come first, because its form has 4 digits and would otherwise be read
    // as a two-byte address. The offset is signed and counts from the next instruction: $d0 $fe at
    // $1000 gives $1002 - 2 = $1000, and the mask wraps targets at 64 KiB. Other operands are low
    // byte first, so $20 $d2 $ff gives $ffd2. bytes[2] is read only for the two-byte forms.
    return o.mode == address_mode::rel ? (pc + 2 + static_cast<std::int8_t>(bytes[1])) & 0xffffu
           : operand_forms[static_cast<int>(o.mode)].digits == 2 ? bytes[1]
                                                                 : bytes[1] | bytes[2] << 8;
}

} // namespace

// Writes text such as "lda ($fb),y" for $b1 $fb and returns its length without the terminator.
// Without a name the longest result is 11 characters, so out needs 12; a name needs room for its
// own length instead of the number's. The name replaces the $ and digits, but the form's signs
// around it stay.
int disassemble(std::uint16_t pc, const std::uint8_t bytes[3], char *out, const char *name) {
    const opcode &o = opcodes[bytes[0]];
    const operand_form &form = operand_forms[static_cast<int>(o.mode)];
    char *end = put(out, info_of(o.mnemonic).name);
    // Modes without operand end after the mnemonic, and a name given for them is ignored; $0a
    // comes out as plain "asl".
    if (form.digits > 0) {
        end = put(put(end, " "), form.before);
        if (name) {
            end = put(end, name);
        } else {
            const unsigned value = operand_value(pc, bytes);
            *end++ = '$';
            // From the highest digit down, so leading zeroes are kept: $1a2 in four digits is
            // written 01a2.
            for (int d = form.digits - 1; d >= 0; --d)
                *end++ = "0123456789abcdef"[(value >> (4 * d)) & 0xf];
        }
        end = put(end, form.after);
    }
    *end = '\0';
    return static_cast<int>(end - out);
}

// The address a branch, JMP or JSR names, or -1, which no address can equal. For an indirect JMP
// this is where the pointer lies, not where the jump ends up: $6c $14 $03 gives $0314.
int place_of(std::uint16_t pc, const std::uint8_t bytes[3]) {
    const opcode &o = opcodes[bytes[0]];
    const bool goes = o.mode == address_mode::rel || o.mnemonic == mnemonic_id::JMP ||
                      o.mnemonic == mnemonic_id::JSR;
    return goes ? static_cast<int>(operand_value(pc, bytes)) : -1;
}
