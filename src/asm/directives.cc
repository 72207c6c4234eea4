/*
 * Answers two questions about a word from fixed tables: which directive it spells, and whether it
 * is at least the name of one. find_directive compares the word with each spelling and hands out
 * the matching row; names_a_directive does a binary search in sorted lists and says only yes or
 * no. Neither consults the other: ".byte" is found by both, a "!" word only by the first, a "#"
 * word only by the second. Both put the word in lower case in a zero-filled local buffer first, so
 * the tables must be written in lower case.
 */
#include "asm/directives.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "text.h"

namespace {

using assembly::statement_kind;
using assembly::variant;

// clang-format off
const directive directives[] = {
    {{".byte", "!byte", "!by", ".by", "!8", "!08"},      statement_kind::data,            1, variant::none,         encoding::raw,     false},
    {{".char"},                                          statement_kind::data,            1, variant::signed_bytes, encoding::raw,     false},
    {{".word", "!word", "!wo", "!16", "!le16", ".addr"}, statement_kind::data,            2, variant::none,         encoding::raw,     false},
    {{"!be16"},                                          statement_kind::data,            2, variant::big_endian,   encoding::raw,     false},
    {{".long", "!24", "!le24"},                          statement_kind::data,            3, variant::none,         encoding::raw,     false},
    {{"!be24"},                                          statement_kind::data,            3, variant::big_endian,   encoding::raw,     false},
    {{".dword", "!32", "!le32"},                         statement_kind::data,            4, variant::none,         encoding::raw,     false},
    {{"!be32"},                                          statement_kind::data,            4, variant::big_endian,   encoding::raw,     false},
    {{".text"},                                          statement_kind::data,            1, variant::none,         encoding::raw,     false},
    {{".null"},                                          statement_kind::data,            1, variant::null_end,     encoding::raw,     false},
    {{".shift"},                                         statement_kind::data,            1, variant::shift_last,   encoding::raw,     false},
    {{".ptext"},                                         statement_kind::data,            1, variant::length_first, encoding::raw,     false},
    {{"!text", "!tx"},                                   statement_kind::data,            1, variant::none,         encoding::raw,     true},
    {{"!raw"},                                           statement_kind::data,            1, variant::none,         encoding::raw,     false},
    {{"!pet"},                                           statement_kind::data,            1, variant::none,         encoding::petscii, false},
    {{"!scr"},                                           statement_kind::data,            1, variant::none,         encoding::screen,  false},
    {{"!scrxor"},                                        statement_kind::data,            1, variant::screen_xor,   encoding::screen,  false},
    {{"!hex", "!h"},                                     statement_kind::bytes,           1, variant::none,         encoding::raw,     false},
    {{".fill"},                                          statement_kind::fill,            1, variant::gap,          encoding::raw,     false},
    {{"!fill", "!fi", ".res"},                           statement_kind::fill,            1, variant::none,         encoding::raw,     false},
    {{"!skip"},                                          statement_kind::skip,            1, variant::none,         encoding::raw,     false},
    {{".align"},                                         statement_kind::align,           1, variant::none,         encoding::raw,     false},
    {{"!align"},                                         statement_kind::align,           1, variant::acme_align,   encoding::raw,     false},
    {{".binary", ".incbin"},                             statement_kind::binary,          1, variant::none,         encoding::raw,     false},
    {{"!binary", "!bin"},                                statement_kind::binary,          1, variant::acme_order,   encoding::raw,     false},
    {{".org"},                                           statement_kind::origin,          1, variant::none,         encoding::raw,     false},
    {{"!source", "!src", ".include"},                    statement_kind::include,         1, variant::none,         encoding::raw,     false},
    {{"!error", "!serious", ".error", ".fatal"},         statement_kind::error_message,   1, variant::none,         encoding::raw,     false},
    {{".cerror"},                                        statement_kind::error_message,   1, variant::conditional,  encoding::raw,     false},
    {{"!warn", ".warn", ".warning"},                     statement_kind::warning_message, 1, variant::none,         encoding::raw,     false},
    {{".cwarn"},                                         statement_kind::warning_message, 1, variant::conditional,  encoding::raw,     false},
    {{".enc", ".encode"},                                statement_kind::tass_encoding,   1, variant::none,         encoding::raw,     false},
    {{"!convtab", "!ct"},                                statement_kind::acme_encoding,   1, variant::none,         encoding::raw,     false},
    {{"!zone", "!zn"},                                   statement_kind::zone,            1, variant::none,         encoding::raw,     false},
    {{"!to", "!sl", "!cpu", ".cpu"},                     statement_kind::none,            1, variant::none,         encoding::raw,     false},
    {{".export", ".exportzp", ".global", ".globalzp"},   statement_kind::none,            1, variant::none,         encoding::raw,     false},
    {{".import", ".importzp"},                           statement_kind::imported,        1, variant::none,         encoding::raw,     false},
    {{".feature"},                                       statement_kind::feature,         1, variant::none,         encoding::raw,     false},
    {{".dsection"},                                      statement_kind::section_place,   1, variant::none,         encoding::raw,     false},
    {{".segment", ".code", ".rodata", ".data", ".bss", ".zeropage"}, statement_kind::segment, 1, variant::none, encoding::raw, false},
};
// clang-format on

// The names after "." in 64tass's, ca65's and KickAssembler's manuals, in
// the order of strcmp.
constexpr char dot_names[][14] = {
    "a16",
    "a8",
    "addr",
    "al",
    "align",
    "as",
    "asciiz",
    "assert",
    "asserterror",
    "autoimport",
    "autsiz",
    "bankbytes",
    "bend",
    "bfor",
    "binary",
    "binclude",
    "block",
    "break",
    "breakif",
    "brept",
    "bss",
    "bwhile",
    "by",
    "byt",
    "byte",
    "case",
    "cdef",
    "cerror",
    "char",
    "charmap",
    "check",
    "code",
    "comment",
    "condes",
    "const",
    "constructor",
    "continue",
    "continueif",
    "cpu",
    "cwarn",
    "data",
    "databank",
    "dbyt",
    "debuginfo",
    "default",
    "define",
    "delmacro",
    "dep",
    "destructor",
    "dint",
    "disk",
    "dpage",
    "dsection",
    "dstruct",
    "dunion",
    "dw",
    "dword",
    "edef",
    "else",
    "elseif",
    "elsif",
    "enc",
    "encode",
    "encoding",
    "end",
    "endblock",
    "endc",
    "endcomment",
    "endencode",
    "endenum",
    "endf",
    "endfor",
    "endfunction",
    "endif",
    "endlogical",
    "endm",
    "endmacro",
    "endn",
    "endnamespace",
    "endp",
    "endpage",
    "endproc",
    "endrep",
    "endrepeat",
    "endrept",
    "ends",
    "endscope",
    "endsection",
    "endsegment",
    "endstruct",
    "endswitch",
    "endu",
    "endunion",
    "endv",
    "endvirtual",
    "endweak",
    "endwhile",
    "endwith",
    "enum",
    "eor",
    "error",
    "errorif",
    "eval",
    "exitmacro",
    "export",
    "exportzp",
    "faraddr",
    "fatal",
    "feature",
    "fi",
    "file",
    "filemodify",
    "filenamespace",
    "fileopt",
    "fill",
    "fillword",
    "for",
    "forceimport",
    "function",
    "global",
    "globalzp",
    "goto",
    "here",
    "hibytes",
    "hidemac",
    "i16",
    "i8",
    "if",
    "ifblank",
    "ifconst",
    "ifdef",
    "ifeq",
    "ifmi",
    "ifnblank",
    "ifndef",
    "ifne",
    "ifnref",
    "ifp02",
    "ifpl",
    "ifref",
    "import",
    "importonce",
    "importzp",
    "incbin",
    "include",
    "interruptor",
    "label",
    "lbl",
    "linecont",
    "lint",
    "list",
    "listbytes",
    "lobytes",
    "local",
    "localchar",
    "logical",
    "lohifill",
    "long",
    "mac",
    "macpack",
    "macro",
    "mansiz",
    "mdef",
    "memblock",
    "modify",
    "namespace",
    "next",
    "null",
    "offs",
    "option",
    "org",
    "out",
    "p02",
    "p816",
    "page",
    "pagelen",
    "pagelength",
    "pc",
    "pend",
    "plugin",
    "popcpu",
    "popseg",
    "print",
    "printnow",
    "proc",
    "proff",
    "pron",
    "pseudocommand",
    "pseudopc",
    "ptext",
    "pushcpu",
    "pushseg",
    "reloc",
    "repeat",
    "rept",
    "res",
    "return",
    "rodata",
    "rta",
    "scope",
    "section",
    "seed",
    "segment",
    "segmentdef",
    "segmentout",
    "send",
    "setcpu",
    "sfunction",
    "shift",
    "shiftl",
    "showmac",
    "sint",
    "smart",
    "struct",
    "switch",
    "tag",
    "tdef",
    "te",
    "text",
    "undef",
    "undefine",
    "union",
    "var",
    "virtual",
    "warn",
    "warning",
    "watch",
    "weak",
    "while",
    "with",
    "wo",
    "word",
    "xl",
    "xs",
    "zeropage",
    "zp",
};

// KickAssembler's preprocessor, after "#".
constexpr char hash_names[][11] = {"define", "elif",     "else",       "endif", "if",
                                   "import", "importif", "importonce", "undef"};

// Whether each name sorts strictly before the next, as the binary search in among needs. The
// comparison is written out because std::strcmp cannot be called in a constant expression.
template <std::size_t n, std::size_t m> constexpr bool in_order(const char (&names)[n][m]) {
    for (std::size_t i = 1; i < n; ++i) {
        std::size_t k = 0;
        // Goes to the first place where the neighbours differ: for "a16" and "a8" that is k = 1,
        // and '1' before '8' passes. The test for '\0' keeps k inside the array even when both
        // names are equal.
        while (names[i - 1][k] != '\0' && names[i - 1][k] == names[i][k])
            ++k;
        // ">=" turns down duplicates too, as two equal names both stop at '\0'. A name that begins
        // the next one passes: "by" before "byt" compares '\0' with 't'.
        if (names[i - 1][k] >= names[i][k])
            return false;
    }
    return true;
}
// A name added out of its place stops the build here; without this the binary search could
// silently miss names that are in the list.
static_assert(in_order(dot_names), "dot_names are in strcmp order");
static_assert(in_order(hash_names), "hash_names are in strcmp order");

template <std::size_t n, std::size_t m>
bool among(const char (&names)[n][m], std::string_view name) {
    // Holds up to 15 characters and still leaves the terminator that strcmp needs. The longest
    // name listed, such as "pseudocommand", has 13, so a word refused for its length could not
    // have matched.
    char lower[16] = {};
    if (name.empty() || name.size() >= sizeof lower)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        lower[i] = lower_case(name[i]);
    // The rows decay to pointers, whose own "<" would compare addresses, so the order has to come
    // from strcmp, the same order in_order checks.
    return std::binary_search(std::begin(names), std::end(names), lower,
                              [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
}

} // namespace

// The first character picks the list and is cut off, as the lists hold bare names: ".Macro" is
// sought as "macro" in dot_names, "#if" as "if" in hash_names. "#macro" gives false, and so does a
// word with "!" first.
bool names_a_directive(std::string_view word) {
    // A lone "." or "#" has no name after it, and an empty word has no word[0] to read.
    if (word.size() < 2)
        return false;
    if (word[0] == '.')
        return among(dot_names, word.substr(1));
    return word[0] == '#' && among(hash_names, word.substr(1));
}

bool is_directive_word(std::string_view w) {
    // Looks at the first character alone, so "." by itself passes as well; only find_directive
    // tells whether the word spells something.
    return !w.empty() && (w[0] == '.' || w[0] == '!');
}

// The result points into the constant table, so it stays valid for the whole run and is not to be
// freed. Rows are tried from the top and the first match wins: a spelling entered in two rows
// would give the upper one.
const directive *find_directive(std::string_view w) {
    // As wide as a spelling in the table, 10 bytes, and all zero. The bytes after the copied word
    // are then zero like those after a spelling, so memcmp can compare the whole arrays.
    char lower[sizeof directive::spellings[0]] = {};
    // Nine characters are the most that fit, as in ".globalzp"; a longer word matches no spelling
    // and would run past the buffer.
    if (w.size() >= sizeof lower || !is_directive_word(w))
        return nullptr;
    for (std::size_t i = 0; i < w.size(); ++i)
        lower[i] = lower_case(w[i]);
    // Unused places in a row are all zero. For the word "." the second characters agree there,
    // both '\0', but memcmp then finds '.' against '\0' and refuses it. The second character is
    // tested first because the first is only ever "." or "!" and tells little.
    for (const directive &d : directives)
        for (const char *spelling : d.spellings)
            if (spelling[1] == lower[1] && std::memcmp(spelling, lower, sizeof lower) == 0)
                return &d;
    return nullptr;
}
