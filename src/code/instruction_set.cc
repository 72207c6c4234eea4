/*
 * Answers three questions about a CPU instruction from constant tables: whether a name is one,
 * whether it has an addressing mode, and which bus accesses it then makes. The mnemonic table
 * gives a name its kind and modes, and the access table is indexed by kind and mode, so a caller
 * finds the mnemonic, settles a mode with has_mode and passes both to accesses_of. The enumerators
 * of op_kind and address_mode serve as indexes, which ties their order to the tables. The pointers
 * returned lead into these tables, so the caller frees nothing.
 */
#include "code/instruction_set.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

namespace {

// clang-format off
// The instruction set, as the CPU's reference tables list it; IRQ and NMI
// stand for the interrupt entry, which the CPU makes as BRK does.
const mnemonic mnemonics[] = {
    {"adc", op_kind::read,      "imm zp zpx abs abx aby izx izy"},
    {"and", op_kind::read,      "imm zp zpx abs abx aby izx izy"},
    {"bit", op_kind::read,      "zp abs"},
    {"cmp", op_kind::read,      "imm zp zpx abs abx aby izx izy"},
    {"cpx", op_kind::read,      "imm zp abs"},
    {"cpy", op_kind::read,      "imm zp abs"},
    {"eor", op_kind::read,      "imm zp zpx abs abx aby izx izy"},
    {"lda", op_kind::read,      "imm zp zpx abs abx aby izx izy"},
    {"ldx", op_kind::read,      "imm zp zpy abs aby"},
    {"ldy", op_kind::read,      "imm zp zpx abs abx"},
    {"ora", op_kind::read,      "imm zp zpx abs abx aby izx izy"},
    {"sbc", op_kind::read,      "imm zp zpx abs abx aby izx izy"},
    {"sta", op_kind::write,     "zp zpx abs abx aby izx izy"},
    {"stx", op_kind::write,     "zp zpy abs"},
    {"sty", op_kind::write,     "zp zpx abs"},
    {"asl", op_kind::modify,    "acc zp zpx abs abx"},
    {"lsr", op_kind::modify,    "acc zp zpx abs abx"},
    {"rol", op_kind::modify,    "acc zp zpx abs abx"},
    {"ror", op_kind::modify,    "acc zp zpx abs abx"},
    {"inc", op_kind::modify,    "zp zpx abs abx"},
    {"dec", op_kind::modify,    "zp zpx abs abx"},
    {"clc", op_kind::implied,   "imp"},
    {"cld", op_kind::implied,   "imp"},
    {"cli", op_kind::implied,   "imp"},
    {"clv", op_kind::implied,   "imp"},
    {"dex", op_kind::implied,   "imp"},
    {"dey", op_kind::implied,   "imp"},
    {"inx", op_kind::implied,   "imp"},
    {"iny", op_kind::implied,   "imp"},
    {"nop", op_kind::implied,   "imp"},
    {"sec", op_kind::implied,   "imp"},
    {"sed", op_kind::implied,   "imp"},
    {"sei", op_kind::implied,   "imp"},
    {"tax", op_kind::implied,   "imp"},
    {"tay", op_kind::implied,   "imp"},
    {"tsx", op_kind::implied,   "imp"},
    {"txa", op_kind::implied,   "imp"},
    {"txs", op_kind::implied,   "imp"},
    {"tya", op_kind::implied,   "imp"},
    {"pha", op_kind::push,      "imp"},
    {"php", op_kind::push,      "imp"},
    {"pla", op_kind::pull,      "imp"},
    {"plp", op_kind::pull,      "imp"},
    {"jsr", op_kind::call,      "abs"},
    {"rts", op_kind::ret,       "imp"},
    {"rti", op_kind::ret,       "imp"},
    {"brk", op_kind::interrupt, "imp"},
    {"irq", op_kind::interrupt, "imp"},
    {"nmi", op_kind::interrupt, "imp"},
    {"jmp", op_kind::jump,      "abs ind"},
    {"bcc", op_kind::branch,    "rel"},
    {"bcs", op_kind::branch,    "rel"},
    {"beq", op_kind::branch,    "rel"},
    {"bmi", op_kind::branch,    "rel"},
    {"bne", op_kind::branch,    "rel"},
    {"bpl", op_kind::branch,    "rel"},
    {"bvc", op_kind::branch,    "rel"},
    {"bvs", op_kind::branch,    "rel"},
};

// Each name stands at the position of its address_mode enumerator, because mode_name indexes by
// the enumerator's value: zpx is 4 and finds "zpx". A mode added to the enum needs its name at the
// same position here and a column in accesses.
const char mode_names[][4] = {"imp", "acc", "imm", "zp",  "zpx", "zpy", "abs",
                              "abx", "aby", "izx", "izy", "ind", "rel"};

// 52 bytes over 4 gives 13. A row of accesses with more texts than this does not compile, but one
// with fewer is filled up with empty texts without a word from the language.
constexpr int mode_count = sizeof mode_names / sizeof mode_names[0];

// The accesses of each kind in each mode, in the order of op_kind and of
// address_mode.
const char accesses[][mode_count][max_accesses + 1] = {
//   imp       acc   imm   zp       zpx       zpy     abs       abx        aby      izx       izy       ind      rel
    {"",       "",   "RR", "RRR",   "RRRR",   "RRRR", "RRRR",   "RRRR",    "RRRR",  "RRRRRR", "RRRRR",  "",      ""  }, // read
    {"",       "",   "",   "RRW",   "RRRW",   "RRRW", "RRRW",   "RRRRW",   "RRRRW", "RRRRRW", "RRRRRW", "",      ""  }, // write
    {"",       "RR", "",   "RRRWW", "RRRRWW", "",     "RRRRWW", "RRRRRWW", "",      "",       "",       "",      ""  }, // modify
    {"RR",     "",   "",   "",      "",       "",     "",       "",        "",      "",       "",       "",      ""  }, // implied
    {"RRW",    "",   "",   "",      "",       "",     "",       "",        "",      "",       "",       "",      ""  }, // push
    {"RRRR",   "",   "",   "",      "",       "",     "",       "",        "",      "",       "",       "",      ""  }, // pull
    {"",       "",   "",   "",      "",       "",     "RRRWWR", "",        "",      "",       "",       "",      ""  }, // call
    {"RRRRRR", "",   "",   "",      "",       "",     "",       "",        "",      "",       "",       "",      ""  }, // ret
    {"RRWWWRR","",   "",   "",      "",       "",     "",       "",        "",      "",       "",       "",      ""  }, // interrupt
    {"",       "",   "",   "",      "",       "",     "RRR",    "",        "",      "",       "",       "RRRRR", ""  }, // jump
    {"",       "",   "",   "",      "",       "",     "",       "",        "",      "",       "",       "",      "RR"}, // branch
};
// clang-format on

} // namespace

// Every mnemonic has three letters.
const mnemonic *find_mnemonic(const char *name, std::size_t length) {
    // Tested before a byte is read, so the name may be a word inside a longer text with no zero
    // after it.
    if (length != 3)
        return nullptr;
    char lower[4] = {};
    // tolower is undefined for a negative char other than EOF, hence the cast to unsigned char
    // first.
    for (std::size_t i = 0; i < 3; ++i) // in the C locale, which the tool never leaves
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    // Comparing four bytes takes in the ending zero, which lower has from its initialiser.
    const mnemonic *found =
        std::find_if(std::begin(mnemonics), std::end(mnemonics),
                     [&lower](const mnemonic &m) { return std::memcmp(m.name, lower, 4) == 0; });
    return found == std::end(mnemonics) ? nullptr : found;
}

const char *mode_name(address_mode mode) {
    return mode_names[static_cast<int>(mode)];
}

// Looks for the mode's name as a whole word of the blank-separated list. For abs in "zp abs" the
// first word fails at its first letter, the scan moves on to the second, and that one matches up
// to the list's end.
bool has_mode(const mnemonic &m, address_mode mode) {
    const char *name = mode_name(mode);
    for (const char *p = m.modes; *p != '\0';) {
        std::size_t i = 0;
        // Cannot run past the list: its ending zero equals name[i] only where the name has ended
        // too, and that is tested first.
        while (name[i] != '\0' && p[i] == name[i])
            ++i;
        // The name must end where the word ends. Without the second test, zp would be found in
        // "zpx", since both of its letters match there.
        if (name[i] == '\0' && (p[i] == ' ' || p[i] == '\0'))
            return true;
        while (*p != ' ' && *p != '\0')
            ++p;
        while (*p == ' ')
            ++p;
    }
    return false;
}

// A modify in zpx is row 2, column 4: "RRRRWW". Neither index is checked.
const char *accesses_of(op_kind kind, address_mode mode) {
    return accesses[static_cast<int>(kind)][static_cast<int>(mode)];
}
