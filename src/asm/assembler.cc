#include "asm/assembler.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <numeric>
#include <unordered_map>
#include <utility>

#include <unistd.h>

#include "asm/directives.h"
#include "asm/encoding.h"
#include "asm/expression.h"
#include "asm/source.h"

namespace {

// ---- Statements -----------------------------------------------------------

enum class statement_kind : std::uint8_t {
    none,
    instruction,
    constant,
    origin,
    bytes,
    fill,
    binary,
    zone,
    include,
    text,            // !text: bytes in the encoding !convtab sets
    hex,             // !hex: bytes as hex digits
    skip,            // !skip: a gap
    align,           // to a multiple, or where ACME's mask meets its value
    tass_encoding,   // .enc NAME: 64tass's strings from here
    acme_encoding,   // !convtab NAME: ACME's !text from here
    logical_start,   // !pseudopc ADDR {, .logical ADDR: the code after it runs at ADDR
    logical_end,     // its "}", .here: the code after it runs where it lies
    error_message,   // ends the reading with its text
    warning_message, // its text to standard error
};

// Where a direct operand (V, V,X or V,Y) may go: zero page or absolute.
enum class operand_form : std::uint8_t { none, fixed, direct };

// What sets a directive apart from its siblings of the same kind.
enum class variant : std::uint8_t {
    none,
    acme_order,   // !binary: LENGTH before SKIP
    conditional,  // a message: only where its first item holds
    big_endian,   // a data list's values, high byte first
    signed_bytes, // .char: -128 to 127
    gap,          // .fill without a value writes no byte
    acme_align,   // !align AND, EQUAL[, FILL]
    null_end,     // .null: a 0 after the text
    shift_last,   // .shift: bit 7 set on the last byte
    length_first, // .ptext: the text's length first
    screen_xor,   // !scrxor: screen codes, each XORed with the first item
};

struct data_item {
    bool is_string;
    std::string_view string; // inside the quotes
    expression value;
    // format("...", values): the string it makes, its values the items after it.
    bool is_format = false;
    bool is_argument = false; // a value of the format(...) before it
};

struct statement {
    long line = 0;
    std::size_t number = 0;     // the instruction's, or the next one's
    std::size_t label_part = 0; // how much of its words' text the label takes
    std::string_view source;    // the piece, without the blanks around it
    std::string_view label;     // a name, or the signs of an anonymous label
    std::string_view name;      // of a constant; an include's path, inside the quotes
    text code;                  // an instruction's words, for the trace's listing
    int file = 0;               // the file it stands in: 0 the source, then each include
    int scope = 0;              // the stretch of local names it stands in
    int anonymous = -1;         // its anonymous label, if it has one
    int symbol = -1;            // the number of its label's or its constant's name
    int call = 0;               // the macro's call it stands in, 0 outside any
    statement_kind kind = statement_kind::none;
    // An instruction:
    mnemonic_id mnemonic = mnemonic_id::NOP;
    operand_form form = operand_form::none;
    bool has_operand = false; // its value is looked at
    bool taken = false, cross = false;
    std::uint8_t forced = 0; // its operand's size: 1 zero page, 2 absolute
    // A data list: its values' bytes, how its strings are encoded, and what
    // sets its directive apart (a message: whether its first item is its
    // condition).
    std::uint8_t width = 1;
    variant shape = variant::none;
    encoding text_as = encoding::raw;
    bool strict = false;                   // a character without a byte in the encoding is a fault
    bool rounds_down = false;              // a real value becomes whole as 64tass has it, not ACME
    address_mode mode = address_mode::imp; // the fixed mode, or the zero-page one of direct
    address_mode absolute = address_mode::abs;
    // The value of an instruction, constant, origin or .fill count; the
    // list of .byte, .word and .text; .fill's byte.
    expression value;
    std::vector<data_item> items;
    std::vector<std::uint8_t> bytes; // of .binary's file
    std::int64_t fixed_size = -1;    // a data list's, where no format(...) makes it vary
    // Set by each pass:
    std::int64_t address = 0;
    std::int64_t before = 0; // an origin's "*": the address before it
    std::int64_t shift = 0;  // where its bytes lie less where it runs (!pseudopc, .logical)
    std::int64_t size = 0;
};

struct anonymous_label {
    std::size_t piece;
    char sign;
    std::size_t count;
    std::int64_t address;
    bool known;
    int call; // the macro's call it stands in, 0 outside any: found only from there
};

struct symbol {
    std::int64_t value = 0;
    bool known = false;
    int defined_in = 0; // the pass that last defined it
};

// The errors found both where an instruction is read and where its mode is
// final.
const char *const cross_only = "\"cross\" is only for a read in abx, aby or izy, or a taken branch";
const char *const zero_page_only = "(V,X) and (V),Y take a zero-page address";

text decimal(std::int64_t n) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
    return digits;
}

bool is_directive_word(std::string_view w) {
    return !w.empty() && (w[0] == '.' || w[0] == '!');
}

// The directives, each with its spellings: of a data list, the bytes of
// each value and how its strings are encoded (64tass's own follow .enc).
struct directive {
    char spellings[6][9];
    statement_kind kind;
    int width;
    variant form;
    encoding text_as;
};

const directive directives[] = {
    {{".byte", "!byte", "!by", ".by", "!8", "!08"},
     statement_kind::bytes,
     1,                                                                                      variant::none,
     encoding::raw                                                                                                                   },
    {{".char"},                                          statement_kind::bytes,           1, variant::signed_bytes, encoding::raw    },
    {{".word", "!word", "!wo", "!16", "!le16", ".addr"},
     statement_kind::bytes,
     2,                                                                                      variant::none,
     encoding::raw                                                                                                                   },
    {{"!be16"},                                          statement_kind::bytes,           2, variant::big_endian,   encoding::raw    },
    {{".long", "!24", "!le24"},                          statement_kind::bytes,           3, variant::none,         encoding::raw    },
    {{"!be24"},                                          statement_kind::bytes,           3, variant::big_endian,   encoding::raw    },
    {{".dword", "!32", "!le32"},                         statement_kind::bytes,           4, variant::none,         encoding::raw    },
    {{"!be32"},                                          statement_kind::bytes,           4, variant::big_endian,   encoding::raw    },
    {{".text"},                                          statement_kind::bytes,           1, variant::none,         encoding::raw    },
    {{".null"},                                          statement_kind::bytes,           1, variant::null_end,     encoding::raw    },
    {{".shift"},                                         statement_kind::bytes,           1, variant::shift_last,   encoding::raw    },
    {{".ptext"},                                         statement_kind::bytes,           1, variant::length_first, encoding::raw    },
    {{"!text", "!tx"},                                   statement_kind::text,            1, variant::none,         encoding::raw    },
    {{"!raw"},                                           statement_kind::bytes,           1, variant::none,         encoding::raw    },
    {{"!pet"},                                           statement_kind::bytes,           1, variant::none,         encoding::petscii},
    {{"!scr"},                                           statement_kind::bytes,           1, variant::none,         encoding::screen },
    {{"!scrxor"},                                        statement_kind::bytes,           1, variant::screen_xor,   encoding::screen },
    {{"!hex", "!h"},                                     statement_kind::hex,             1, variant::none,         encoding::raw    },
    {{".fill"},                                          statement_kind::fill,            1, variant::gap,          encoding::raw    },
    {{"!fill", "!fi"},                                   statement_kind::fill,            1, variant::none,         encoding::raw    },
    {{"!skip"},                                          statement_kind::skip,            1, variant::none,         encoding::raw    },
    {{".align"},                                         statement_kind::align,           1, variant::none,         encoding::raw    },
    {{"!align"},                                         statement_kind::align,           1, variant::acme_align,   encoding::raw    },
    {{".binary", ".incbin"},                             statement_kind::binary,          1, variant::none,         encoding::raw    },
    {{"!binary", "!bin"},                                statement_kind::binary,          1, variant::acme_order,   encoding::raw    },
    {{".org"},                                           statement_kind::origin,          1, variant::none,         encoding::raw    },
    {{"!source", "!src", ".include"},                    statement_kind::include,         1, variant::none,         encoding::raw    },
    {{"!error", "!serious", ".error", ".fatal"},
     statement_kind::error_message,
     1,                                                                                      variant::none,
     encoding::raw                                                                                                                   },
    {{".cerror"},                                        statement_kind::error_message,   1, variant::conditional,  encoding::raw    },
    {{"!warn", ".warn", ".warning"},
     statement_kind::warning_message,
     1,                                                                                      variant::none,
     encoding::raw                                                                                                                   },
    {{".cwarn"},                                         statement_kind::warning_message, 1, variant::conditional,  encoding::raw    },
    {{".enc", ".encode"},                                statement_kind::tass_encoding,   1, variant::none,         encoding::raw    },
    {{"!convtab", "!ct"},                                statement_kind::acme_encoding,   1, variant::none,         encoding::raw    },
    {{"!zone", "!zn"},                                   statement_kind::zone,            1, variant::none,         encoding::raw    },
    {{"!to", "!sl", "!cpu", ".cpu"},                     statement_kind::none,            1, variant::none,         encoding::raw    },
};

const directive *find_directive(std::string_view w) {
    char lower[sizeof directive::spellings[0]] = {};
    if (w.size() >= sizeof lower || !is_directive_word(w))
        return nullptr;
    for (std::size_t i = 0; i < w.size(); ++i)
        lower[i] = lower_case(w[i]);
    for (const directive &d : directives)
        for (const char *spelling : d.spellings)
            if (spelling[1] == lower[1] && std::memcmp(spelling, lower, sizeof lower) == 0)
                return &d;
    return nullptr;
}

bool is_mnemonic(std::string_view w) {
    mnemonic_id m;
    return find_mnemonic(w, m);
}

// "irq" and "nmi" (m) before an instruction or directive: a label of that
// name, as the trace's interrupt entries take no operand.
// Alone in the first column of a file, they are a label too.
bool names_interrupt(mnemonic_id m, const std::vector<std::string_view> &w, bool first_column) {
    if (m != mnemonic_id::IRQ && m != mnemonic_id::NMI)
        return false;
    return w.size() == 1 ? first_column : is_mnemonic(w[1]) || is_directive_word(w[1]);
}

// A piece that starts with another assembler's directive, where its word
// stands as one: not a local label before an instruction, a directive or
// "=", nor alone in the first column.
bool stands_as_directive(const std::vector<std::string_view> &w, const directive *d0,
                         bool first_column) {
    if (d0 != nullptr || !names_a_directive(w[0]))
        return false;
    if (w.size() == 1)
        return !first_column;
    return !(is_mnemonic(w[1]) || is_directive_word(w[1]) || w[1][0] == '=');
}

bool all_signs(std::string_view w) {
    return !w.empty() && (w[0] == '-' || w[0] == '+') &&
           std::all_of(w.begin(), w.end(), [&w](char c) { return c == w[0]; });
}

// The folder a file's includes and .binary paths are found from: the
// file's own ("" for the working folder).
text folder_of(const text &path) {
    if (path == "-")
        return text();
    const std::size_t slash = path.rfind('/');
    return slash == text::npos ? text() : path.substr(0, slash == 0 ? 1 : slash);
}

// A path as found from a folder.
text found_from(const text &folder, std::string_view path) {
    if (folder.empty() || (!path.empty() && path[0] == '/'))
        return text(path);
    return folder + (folder.back() == '/' ? "" : "/") + text(path);
}

// The file a path names, for telling when an include comes round to a file
// being read: "" where it has none.
text file_identity(const text &path) {
    char *real = path.empty() || path == "-" ? nullptr : realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return text();
    text identity = real;
    std::free(real);
    return identity;
}

const int deepest_include = 64;

// ---- Blocks ------------------------------------------------------------------

enum class block_word {
    none,
    acme_open,  // a piece that ends with "{"
    acme_close, // "}"
    acme_call,  // +NAME
    tass_call,  // #NAME, .NAME, or a ca65 macro's NAME
    tass_if,
    tass_ifdef,
    tass_ifndef,
    tass_elsif,
    tass_else,
    tass_endif,
    tass_for,
    tass_rept,
    tass_end_loop,
    tass_macro,
    tass_end_macro,
    tass_block,
    tass_end_block,
    tass_logical,
    tass_end_logical,
};

// 64tass's and ca65's block directives.
struct block_spelling {
    char word[12]; // in place: a pointer would be one more relocation a run
    block_word kind;
};
const block_spelling block_spellings[] = {
    {".if",         block_word::tass_if         },
    {".ifdef",      block_word::tass_ifdef      },
    {".ifndef",     block_word::tass_ifndef     },
    {".elsif",      block_word::tass_elsif      },
    {".elseif",     block_word::tass_elsif      },
    {".else",       block_word::tass_else       },
    {".fi",         block_word::tass_endif      },
    {".endif",      block_word::tass_endif      },
    {".for",        block_word::tass_for        },
    {".rept",       block_word::tass_rept       },
    {".repeat",     block_word::tass_rept       },
    {".next",       block_word::tass_end_loop   },
    {".endfor",     block_word::tass_end_loop   },
    {".endrept",    block_word::tass_end_loop   },
    {".endrepeat",  block_word::tass_end_loop   },
    {".macro",      block_word::tass_macro      },
    {".endm",       block_word::tass_end_macro  },
    {".endmacro",   block_word::tass_end_macro  },
    {".block",      block_word::tass_block      },
    {".proc",       block_word::tass_block      },
    {".scope",      block_word::tass_block      },
    {".bend",       block_word::tass_end_block  },
    {".pend",       block_word::tass_end_block  },
    {".endproc",    block_word::tass_end_block  },
    {".endscope",   block_word::tass_end_block  },
    {".logical",    block_word::tass_logical    },
    {".here",       block_word::tass_end_logical},
    {".endlogical", block_word::tass_end_logical},
};

block_word tass_block_word(std::string_view w) {
    if (w.size() < 3 || w.size() >= sizeof block_spelling::word || w[0] != '.')
        return block_word::none;
    const char c = lower_case(w[1]);
    if (std::strchr("iefrnmbpslh", c) == nullptr || (c == 'b' && lower_case(w[2]) == 'y'))
        return block_word::none; // .byte, .word, .text and their kin, most often
    const auto found = std::find_if(
        std::begin(block_spellings), std::end(block_spellings),
        [&](const block_spelling &b) { return b.word[1] == c && same_word(w, b.word); });
    return found == std::end(block_spellings) ? block_word::none : found->kind;
}

bool opens(block_word k) {
    return k == block_word::acme_open || k == block_word::tass_if || k == block_word::tass_ifdef ||
           k == block_word::tass_ifndef || k == block_word::tass_for ||
           k == block_word::tass_rept || k == block_word::tass_macro ||
           k == block_word::tass_block || k == block_word::tass_logical;
}

bool closes(block_word k) {
    return k == block_word::acme_close || k == block_word::tass_endif ||
           k == block_word::tass_end_loop || k == block_word::tass_end_macro ||
           k == block_word::tass_end_block || k == block_word::tass_end_logical;
}

// A piece as the block reader sees it: its kind, its words (an ACME
// block's without the "{"), and where its directive stands among them (1
// where a name stands before it).
struct block_piece {
    block_word kind = block_word::none;
    std::vector<std::string_view> words;
    std::size_t head = 0;
    std::string_view text;
};

// The text of a piece without the blanks around it.
std::string_view trimmed(std::string_view t) {
    while (!t.empty() && is_blank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && is_blank(t.back()))
        t.remove_suffix(1);
    return t;
}

// The first word of a text, and the one after it.
std::pair<std::string_view, std::string_view> first_words(std::string_view t) {
    std::size_t end = 0;
    while (end < t.size() && !is_gap(t[end]))
        ++end;
    std::size_t start = end;
    while (start < t.size() && is_gap(t[start]))
        ++start;
    std::size_t second_end = start;
    while (second_end < t.size() && !is_gap(t[second_end]))
        ++second_end;
    return {t.substr(0, end), t.substr(start, second_end - start)};
}

std::int64_t alignment(variant form, std::int64_t at, std::int64_t size_or_and, std::int64_t equal);
text formatted(const data_item &item, const std::vector<std::int64_t> &values);

class assembler {
  public:
    assembler(bool in_file, const text &path, const source_settings &how, purpose for_what,
              program &p, code_error &e, std::vector<code_error> &w)
        : from_file(in_file), settings(how), why(for_what), out(p), error(e), warnings(w) {
        tass_text = settings.ascii ? encoding::petscii : encoding::raw;
        files.push_back({path, folder_of(path), in_file ? file_identity(path) : text()});
    }

    bool run(std::string_view source);

  private:
    bool from_file;
    const source_settings &settings;
    purpose why;
    program &out;
    code_error &error;
    std::vector<code_error> &warnings;

    // The source (0) and the files it includes: as found, where their paths
    // are found from, and which file each is.
    struct source_file {
        text path, folder, identity;
    };
    std::vector<source_file> files;
    std::deque<text> file_texts; // of the included files, which stay put
    std::vector<int> including;  // the files being read, the source first
    std::vector<statement> statements;
    std::deque<text> operands; // the texts the expressions point into, which stay put
    // The words from..to joined, as a text that stays put: the word itself
    // where there is one, which stands in the source.
    std::string_view joined(const std::vector<std::string_view> &w, std::size_t from,
                            std::size_t to) {
        if (to == from + 1)
            return w[from];
        operands.push_back(operand_text(w, from, to));
        return operands.back();
    }
    term_pool terms;                           // of every expression
    std::vector<operand> stack;                // on which an expression is valued
    std::vector<std::string_view> piece_words; // of the piece being read
    std::vector<std::string_view> list_items;  // of its list
    std::vector<anonymous_label> anonymous_labels;
    // Every name, local ones with the stretch they belong to, numbered in
    // the order first seen.
    using symbol_key = std::pair<int, std::string_view>;
    struct key_hash {
        std::size_t operator()(const symbol_key &k) const { // FNV-1a: names are short
            const std::uint64_t start = 14695981039346656037u ^ static_cast<std::uint64_t>(k.first);
            return static_cast<std::size_t>(std::accumulate(
                k.second.begin(), k.second.end(), start, [](std::uint64_t h, char c) {
                    return (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
                }));
        }
    };
    std::unordered_map<symbol_key, int, key_hash> symbol_ids;
    std::vector<symbol_key> symbol_keys;
    std::vector<symbol> symbols;
    symbol_key key_of(int in_scope, std::string_view name) const {
        if (!own_names.empty()) {
            const std::vector<std::string_view> &own = own_names.back();
            if (std::find(own.begin(), own.end(), name) != own.end())
                return {own_scope, name};
        }
        return {is_local_name(name) ? in_scope : 0, name};
    }
    int intern(int in_scope, std::string_view name) {
        const symbol_key key = key_of(in_scope, name);
        const auto [at, added] = symbol_ids.try_emplace(key, static_cast<int>(symbols.size()));
        if (added) {
            symbol_keys.push_back(key);
            symbols.emplace_back();
        }
        return at->second;
    }
    std::size_t instruction_count = 0; // read so far
    int pass = 0;
    std::size_t first_change = 0; // the statement of the pass's first change
    bool changed = false;
    std::size_t current = 0; // the statement being valued
    bool emitting = false;
    // Where a fault stands in a piece, the pieces before it are looked at
    // for an earlier one, and a value that later pieces may give is left
    // alone; the statement it stood in is then skipped.
    bool later_left_out = false;
    bool unknown_skipped = false;
    bool saw_unknown = false;                   // a value not known in this pass
    bool long_minus = false, long_plus = false; // anonymous labels of more signs than one
    text undefined;                             // the first name found undefined in the final pass

    bool fail(const statement &s, const text &reason) {
        error = fault_at(s, reason);
        return false;
    }
    code_error fault_at(const statement &s, const text &reason) {
        const text &file = s.file == 0 ? text() : files[static_cast<std::size_t>(s.file)].path;
        return {s.number, s.line, file, words_of(s, false), reason};
    }

    // The piece's words one blank apart, with or without the label; made
    // only where they are shown.
    text words_of(const statement &s, bool with_label) {
        split_words(s.source, shown_words);
        text t = join(shown_words, 0, " ");
        if (!with_label)
            t.erase(0, std::min(t.size(), s.label_part));
        return t;
    }
    std::vector<std::string_view> shown_words;

    bool read_source(std::string_view source, bool in_file, int file);
    bool read_pieces(const std::vector<piece> &ps, std::size_t from, std::size_t to, int file);
    bool read_one(const piece &pc, std::string_view t, int file);
    bool read_include(const statement &s);
    bool read_piece(const piece &pc, std::string_view t, std::size_t index, statement &s);

    // Blocks: conditions, loops, macros and scopes, read as the pieces come.
    block_piece classify(const piece &pc) const;
    block_word classify_words(std::string_view t, const std::vector<std::string_view> &w,
                              bool first_column, std::size_t &head) const;
    std::size_t block_end(const std::vector<piece> &ps, std::size_t i, std::size_t to,
                          std::vector<std::size_t> *parts);
    // A piece's kind alone, its words split into scan_words.
    block_word kind_of(const piece &pc) {
        const std::string_view t = trimmed(pc.text);
        if (t.empty())
            return block_word::none;
        split_words(t, scan_words);
        std::size_t head = 0;
        return classify_words(t, scan_words, pc.first_column, head);
    }
    std::vector<std::string_view> scan_words;
    statement at_piece(const piece &pc, int file) const;
    bool read_block(const std::vector<piece> &ps, std::size_t i, std::size_t to, int file,
                    const block_piece &b, std::size_t &next);
    bool read_acme_block(const std::vector<piece> &ps, std::size_t i, std::size_t to, int file,
                         const block_piece &b, std::size_t &next);
    bool read_tass_if(const std::vector<piece> &ps, std::size_t i, std::size_t to, int file,
                      const block_piece &b, std::size_t &next);
    bool read_tass_loop(const std::vector<piece> &ps, std::size_t i, std::size_t end, int file,
                        const block_piece &b);
    bool read_scope(const std::vector<piece> &ps, std::size_t from, std::size_t to, int file,
                    std::string_view name, int &block);
    // 64tass's .proc blocks: their statements, and the names that refer to
    // them: their label and their own labels.
    struct proc_block {
        std::size_t from, to;
        std::vector<int> names;
    };
    std::vector<proc_block> procs;
    void leave_out_unused_procs();
    void count_names(std::size_t from, std::size_t to, std::vector<int> &counts, int by) const;
    bool read_loop_pass(const std::vector<piece> &ps, std::size_t from, std::size_t to, int file,
                        const statement &at);
    bool read_logical(const std::vector<piece> &ps, std::size_t from, std::size_t to, int file,
                      std::string_view address, const statement &at);
    bool read_acme_do(const std::vector<piece> &ps, std::size_t i, std::size_t end, std::size_t to,
                      int file, const block_piece &b, std::size_t &next);
    bool define_macro(const std::vector<piece> &ps, std::size_t from, std::size_t to, int file,
                      const block_piece &b, bool acme);
    bool call_macro(const piece &pc, int file, const block_piece &b);
    bool known_here(const statement &at, std::string_view source, std::int64_t &n);
    bool defined_here(std::string_view name);
    void step_reading();
    int rebind(int in_scope, std::string_view name);
    void set_name(const statement &at, std::string_view name, int in_scope, std::int64_t n);
    void set_name(const statement &at, std::string_view name, int in_scope, const expression &e);
    std::vector<std::string_view> labels_of(const std::vector<piece> &ps, std::size_t from,
                                            std::size_t to) const;

    struct macro {
        std::string_view name;
        bool acme;                                // ACME's: parameters are names
        bool bare;                                // ca65's: parameters stand as they are
        std::vector<std::string_view> parameters; // "~" first: a reference
        const std::vector<piece> *pieces;         // its body's
        std::size_t from, to;
        int file;
    };
    std::vector<macro> macros;
    const macro *find_macro(std::string_view name) const {
        const auto m = std::find_if(macros.begin(), macros.end(),
                                    [name](const macro &each) { return each.name == name; });
        return m == macros.end() ? nullptr : &*m;
    }
    int macro_depth = 0;
    // What loops, macros and includes may make of a source, so that one that
    // grows without end is an error: passes of every loop, calls of every
    // macro, files read, statements.
    static constexpr std::int64_t most_repeats = 1000000, most_includes = 10000;
    static constexpr std::int64_t most_expanded = 16 << 20; // bytes of macros' texts
    static constexpr std::size_t most_statements = 1000000;
    std::int64_t loop_passes = 0, macro_calls = 0, include_reads = 0, expanded_bytes = 0;
    // Names that are a call's or a block's own: its labels, keyed by its scope.
    std::vector<std::vector<std::string_view>> own_names;
    int own_scope = -1;
    // The reading's own pass over the statements read so far, where a
    // condition or a count must be known.
    std::size_t stepped = 0;
    std::int64_t read_address = 0xc000;
    // The code's runs elsewhere than it lies, open in this pass: where each
    // lies and runs from; and their sum, where the bytes lie less where the
    // code runs.
    std::vector<std::pair<std::int64_t, std::int64_t>> logicals;
    std::int64_t shift = 0;
    bool stepped_any = false;
    int scope = 0, scope_count = 0;             // the stretch of local names the reading is in
    int call = 0, call_count = 0;               // the macro's call the reading is in, 0 outside
    std::deque<std::vector<piece>> piece_lists; // of every text read, which stay put
    bool read_statement(const std::vector<std::string_view> &w, std::size_t first, statement &s,
                        const directive *d);
    bool read_variable(const std::vector<std::string_view> &w, statement &s);
    // The names of texts (path = "music.sid"), for the paths of includes.
    std::vector<std::pair<std::string_view, std::string_view>> string_names;
    const std::string_view *string_named(std::string_view name) const {
        const auto k = std::find_if(string_names.rbegin(), string_names.rend(),
                                    [name](const auto &each) { return each.first == name; });
        return k == string_names.rend() ? nullptr : &k->second;
    }
    bool read_instruction(const std::vector<std::string_view> &w, std::size_t first, statement &s);
    bool read_operand(std::string_view op, statement &s);
    bool read_value(std::string_view source, const statement &s, expression &e);
    bool read_data(std::string_view list, const directive &d, statement &s);
    // The text inside a string's quotes, a quote doubled inside it taken
    // once, as 64tass has it.
    std::string_view unquoted(std::string_view string) {
        const std::string_view inside = string.substr(1, string.size() - 2);
        const char quote[] = {string[0], string[0], '\0'};
        if (inside.find(quote) == std::string_view::npos)
            return inside;
        text once;
        for (std::size_t i = 0; i < inside.size(); i += inside.compare(i, 2, quote) == 0 ? 2 : 1)
            once += inside[i];
        operands.push_back(std::move(once));
        return operands.back();
    }
    bool read_format(std::string_view inside, statement &s);
    bool read_hex(std::string_view list, statement &s);
    bool read_encoding(std::string_view list, const statement &s);
    // The strings' encodings as the reading stands: 64tass's and ACME's !text.
    encoding tass_text = encoding::raw, acme_text = encoding::raw;

    bool size_pass();
    bool size_step(statement &s, std::int64_t &address);
    bool settle_sizes();
    void note_change() {
        if (!changed)
            first_change = current;
        changed = true;
    }
    bool emit();
    bool emit_statement(statement &s);
    bool final_value(const statement &s, const expression &e, ::value &v);
    bool emit_data(const statement &s);
    bool emit_instruction(statement &s, const ::value &v);
    bool value(const statement &s, const expression &e, ::value &v);
    void define(int id, std::int64_t v, bool known);
    address_mode mode_of(const statement &s, const ::value &v) const;
    std::int64_t size_of(statement &s);
    bool put(std::int64_t at, std::uint8_t byte, const statement &s);
    bool put_all(std::int64_t at, const std::vector<std::uint8_t> &bytes, const statement &s) {
        return std::all_of(bytes.begin(), bytes.end(),
                           [&](std::uint8_t byte) { return put(at++, byte, s); });
    }
    // Whether the value fits width bytes, signed or not; if not, the fault.
    bool fits(const statement &s, std::int64_t v, int width, bool signed_only = false) {
        const std::int64_t low = -(std::int64_t{1} << (8 * width - 1));
        const std::int64_t high = signed_only ? -low - 1 : (std::int64_t{1} << (8 * width)) - 1;
        return (v >= low && v <= high) || too_big(s, v, width, signed_only);
    }
    bool too_big(const statement &s, std::int64_t v, int width, bool signed_only);
    std::vector<std::uint8_t> data_bytes;    // of the data list being emitted
    std::vector<std::int64_t> format_values; // of the format(...) being made

    friend struct names;
};

// The names of the source as one pass values them.
struct names final : valuer {
    assembler &a;
    const statement &s;
    explicit names(assembler &owner, const statement &st) : a(owner), s(st) {}
    value of_name(const term &name) override {
        const symbol &sym = a.symbols[static_cast<std::size_t>(name.value)];
        if (!sym.known) {
            if (a.emitting && a.undefined.empty())
                a.undefined = text(name.text);
            a.saw_unknown = true;
            return {false, 0};
        }
        return {true, sym.value};
    }
    value of_anonymous(std::string_view signs) override;
    std::int64_t here() override {
        return s.kind == statement_kind::origin ? s.before : s.address;
    }
    bool rounds_down() const override {
        return s.rounds_down;
    }
};

value names::of_anonymous(std::string_view signs) {
    // ca65's ":-" and ":+" find its ":" labels.
    const bool unnamed = signs[0] == ':';
    const char sign = signs[0], direction = signs[unnamed];
    const std::size_t k = signs.size() - unnamed;
    // ACME's way where the source has such labels of more signs than one:
    // the nearest of exactly k signs; else 64tass's, the k-th of any.
    const bool exact = !unnamed && (sign == '-' ? a.long_minus : a.long_plus);
    const std::vector<anonymous_label> &all = a.anonymous_labels;
    // The labels up to this piece come before it, a "-" defined here among
    // them; the labels after it, from the next piece on.
    const auto after = std::upper_bound(
        all.begin(), all.end(), a.current,
        [](std::size_t piece, const anonymous_label &l) { return piece < l.piece; });
    std::size_t seen = 0;
    const anonymous_label *found = nullptr;
    auto consider = [&](const anonymous_label &l) {
        if (l.sign == sign && l.call == s.call && (!exact || l.count == k) &&
            ++seen == (exact ? 1 : k))
            found = &l;
        return found != nullptr;
    };
    if (direction == '-') {
        for (auto l = after; l != all.begin() && !consider(*(l - 1)); --l) {
        }
    } else {
        for (auto l = after; l != all.end() && !consider(*l); ++l) {
        }
    }
    if (found == nullptr || !found->known) {
        if (a.emitting && a.undefined.empty())
            a.undefined = text(signs);
        a.saw_unknown = true;
        return {false, 0};
    }
    return {true, found->address};
}

// ---- Reading ----------------------------------------------------------------

// The pieces of a file's text read into statements, each include's file in
// its place. False at the first fault.
bool assembler::read_source(std::string_view source, bool in_file, int file) {
    if (in_file && source.compare(0, 3, "\xef\xbb\xbf") == 0)
        source.remove_prefix(3); // the byte-order mark some editors put first in a file
    piece_lists.push_back(split_pieces(source, in_file));
    std::vector<piece> &pieces = piece_lists.back();
    if (source.find('{') != std::string_view::npos || source.find('}') != std::string_view::npos)
        split_braces(pieces);
    statements.reserve(statements.size() + pieces.size());
    symbol_ids.reserve(statements.capacity() / 4);
    return read_pieces(pieces, 0, pieces.size(), file);
}

bool assembler::read_pieces(const std::vector<piece> &ps, std::size_t from, std::size_t to,
                            int file) {
    for (std::size_t i = from; i < to;) {
        const std::string_view t = trimmed(ps[i].text);
        split_words(t, piece_words);
        std::size_t head = 0;
        // Most pieces start with a mnemonic or a label and hold no block word.
        const std::vector<std::string_view> &w = piece_words;
        const bool may_be_block =
            !w.empty() && (t.back() == '{' || t.back() == '}' || w[0][0] == '.' || w[0][0] == '+' ||
                           w[0][0] == '#' || !macros.empty() || (w.size() > 1 && w[1][0] == '.'));
        const block_word k = may_be_block ? classify_words(t, piece_words, ps[i].first_column, head)
                                          : block_word::none;
        if (w.empty()) { // a blank line, or one of a comment alone
            ++i;
            continue;
        }
        if (k == block_word::none) {
            if (!read_one(ps[i], t, file))
                return false;
            ++i;
            continue;
        }
        std::size_t next = i + 1;
        if (!read_block(ps, i, to, file, classify(ps[i]), next))
            return false;
        i = next;
    }
    return true;
}

// A piece that is no block, its words split.
bool assembler::read_one(const piece &pc, std::string_view t, int file) {
    statement s;
    s.file = file;
    if (!read_piece(pc, t, statements.size(), s))
        return false;
    if (statements.size() >= most_statements)
        return fail(s, "the source makes more than 1000000 statements");
    instruction_count += s.kind == statement_kind::instruction;
    if (s.anonymous >= 0) {
        const anonymous_label &l = anonymous_labels.back();
        (l.sign == '-' ? long_minus : long_plus) |= l.count > 1;
    }
    statements.push_back(std::move(s));
    return statements.back().kind != statement_kind::include || read_include(statements.back());
}

// The file an include names, read in its place: found from the including
// file's folder or, failing that, from the source's.
bool assembler::read_include(const statement &s) {
    const statement at = s; // the statements grow while the file is read
    text path = found_from(files[static_cast<std::size_t>(at.file)].folder, at.name);
    // ACME finds a path from the folder it runs in: the source's, as a rule.
    if (const text from_source = found_from(files[0].folder, at.name);
        at.file != 0 && access(path.c_str(), F_OK) != 0 && access(from_source.c_str(), F_OK) == 0)
        path = from_source;
    if (++include_reads > most_includes)
        return fail(at, "more than 10000 files are included");
    if (including.size() > deepest_include)
        return fail(at, "includes nest deeper than " + decimal(deepest_include));
    const text identity = file_identity(path);
    const bool round =
        !identity.empty() && std::any_of(including.begin(), including.end(), [&](int f) {
            return files[static_cast<std::size_t>(f)].identity == identity;
        });
    if (round) {
        text message = "the includes go round: ";
        for (int g : including) {
            message += files[static_cast<std::size_t>(g)].path;
            message += " > ";
        }
        message += path;
        return fail(at, message);
    }
    text contents;
    if (!read_file(path.c_str(), contents))
        return fail(at, path + ": " + std::strerror(errno));
    const int file = static_cast<int>(files.size());
    files.push_back({path, folder_of(path), identity});
    file_texts.push_back(std::move(contents));
    including.push_back(file);
    const bool read = read_source(file_texts.back(), true, file);
    including.pop_back();
    return read;
}

bool assembler::read_value(std::string_view source, const statement &s, expression &e) {
    text reason;
    if (!read_expression(source, terms, e, reason))
        return fail(s, reason);
    for (std::uint32_t i = e.first; i < e.first + e.count; ++i)
        if (terms[i].kind == term_kind::name)
            terms[i].value = intern(s.scope, terms[i].text);
    return true;
}

// What a piece is to the block reader, from its text and words; head is
// where its directive stands among the words (1 where a name stands first).
block_word assembler::classify_words(std::string_view t, const std::vector<std::string_view> &w,
                                     bool first_column, std::size_t &head) const {
    head = 0;
    if (t == "}")
        return block_word::acme_close;
    if (t.back() == '{')
        return block_word::acme_open;
    const std::string_view w0 = w[0], w1 = w.size() > 1 ? w[1] : std::string_view();
    // Most pieces start with a mnemonic or a label and hold no block word.
    const char c0 = w0[0];
    if (c0 != '.' && c0 != '+' && (w1.empty() || w1[0] != '.') && macros.empty())
        return block_word::none;
    block_word k = tass_block_word(w0);
    // ".next" alone in the first column, or a word before an instruction, is
    // an ACME source's local label.
    if (k != block_word::none &&
        ((k == block_word::tass_end_loop && same_word(w0, ".next") && w1.empty() && first_column) ||
         is_mnemonic(w1)))
        k = block_word::none;
    if (k == block_word::none && !w1.empty() && w1[0] == '.' && is_name(w0)) {
        k = tass_block_word(w1);
        head = k == block_word::tass_macro || k == block_word::tass_block ? 1 : 0;
        if (head == 0 || is_mnemonic(w0))
            k = block_word::none, head = 0;
    }
    if (k == block_word::none && !macros.empty()) {
        const bool marked = w0.size() > 1 && (w0[0] == '+' || w0[0] == '#' ||
                                              (w0[0] == '.' && find_macro(w0.substr(1))));
        if (find_macro(marked ? w0.substr(1) : w0) != nullptr)
            k = w0[0] == '+' ? block_word::acme_call : block_word::tass_call;
    }
    if (k == block_word::none && w0.size() > 1 && w0[0] == '+' && is_name(w0.substr(1)))
        k = block_word::acme_call; // of a macro not defined: its fault is told where it is read
    // A label before a macro's call: "- +wait_line 40", "loop #wait 3".
    if (k == block_word::none && w1.size() > 1 && (w1[0] == '+' || w1[0] == '#') &&
        find_macro(w1.substr(1)) != nullptr &&
        (all_signs(w0) || is_name(w0) ||
         (w0.back() == ':' && is_name(w0.substr(0, w0.size() - 1))))) {
        k = w1[0] == '+' ? block_word::acme_call : block_word::tass_call;
        head = 1;
    }
    return k;
}

block_piece assembler::classify(const piece &pc) const {
    block_piece b;
    b.text = trimmed(pc.text);
    if (b.text.empty())
        return b;
    split_words(b.text, b.words);
    b.kind = classify_words(b.text, b.words, pc.first_column, b.head);
    if (b.kind == block_word::acme_open)
        split_words(trimmed(b.text.substr(0, b.text.size() - 1)), b.words);
    return b;
}

// Where the block that opens at piece i closes, with the pieces of depth one
// that part it (.elsif, .else); to where it does not close.
std::size_t assembler::block_end(const std::vector<piece> &ps, std::size_t i, std::size_t to,
                                 std::vector<std::size_t> *parts) {
    std::vector<block_word> open;
    for (std::size_t j = i; j < to; ++j) {
        block_word k = kind_of(ps[j]);
        // ".next" alone in the first column closes a loop of 64tass's.
        if (k == block_word::none && !open.empty() &&
            (open.back() == block_word::tass_for || open.back() == block_word::tass_rept) &&
            same_word(trimmed(ps[j].text), ".next"))
            k = block_word::tass_end_loop;
        if (opens(k))
            open.push_back(k);
        else if (closes(k) && !open.empty() && (open.pop_back(), open.empty()))
            return j;
        else if (open.size() == 1 && parts != nullptr &&
                 (k == block_word::tass_elsif || k == block_word::tass_else))
            parts->push_back(j);
    }
    return to;
}

// A statement that stands for a piece where a fault of its block is told.
statement assembler::at_piece(const piece &pc, int file) const {
    statement s;
    s.file = file;
    s.line = pc.line;
    s.number = instruction_count + 1;
    s.source = trimmed(pc.text);
    s.scope = scope;
    s.call = call;
    return s;
}

// The reading's own pass over the statements read so far.
void assembler::step_reading() {
    const int kept = pass;
    pass = 0;
    for (; stepped < statements.size(); ++stepped) {
        current = stepped;
        size_step(statements[stepped], read_address);
    }
    pass = kept;
    stepped_any = true;
}

// A condition's or a count's value, which the pieces before it must give.
bool assembler::known_here(const statement &at, std::string_view source, std::int64_t &n) {
    expression e;
    if (source.empty())
        return fail(at, "a value is missing");
    if (!read_value(source, at, e))
        return false;
    step_reading();
    statement here = at;
    here.address = read_address;
    current = statements.size();
    ::value v{false, 0};
    text reason;
    names values(*this, here);
    if (!value_of(e, terms, values, stack, v, reason))
        return fail(at, reason);
    if (!v.known)
        return fail(at, "the value must be known where it stands (from the lines before it)");
    n = v.number;
    return true;
}

bool assembler::defined_here(std::string_view name) {
    step_reading();
    const auto found = symbol_ids.find(key_of(scope, name));
    return found != symbol_ids.end() &&
           symbols[static_cast<std::size_t>(found->second)].defined_in == 0;
}

// A name of its own for what follows: a loop's variable, a parameter, a
// name set again.
int assembler::rebind(int in_scope, std::string_view name) {
    const symbol_key key = key_of(in_scope, name);
    const int id = static_cast<int>(symbols.size());
    symbol_ids[key] = id;
    symbol_keys.push_back(key);
    symbols.emplace_back();
    return id;
}

void assembler::set_name(const statement &at, std::string_view name, int in_scope,
                         const expression &e) {
    statement s = at;
    s.kind = statement_kind::constant;
    s.name = name;
    s.label = {};
    s.anonymous = -1;
    s.value = e;
    s.symbol = rebind(in_scope, name);
    statements.push_back(std::move(s));
}

void assembler::set_name(const statement &at, std::string_view name, int in_scope, std::int64_t n) {
    expression e;
    e.first = static_cast<std::uint32_t>(terms.size());
    e.count = 1;
    terms.push_back({term_kind::number, 0, n, {}});
    set_name(at, name, in_scope, e);
}

bool assembler::read_block(const std::vector<piece> &ps, std::size_t i, std::size_t to, int file,
                           const block_piece &b, std::size_t &next) {
    const statement at = at_piece(ps[i], file);
    switch (b.kind) {
    case block_word::acme_open:
        return read_acme_block(ps, i, to, file, b, next);
    case block_word::acme_call:
    case block_word::tass_call:
        return call_macro(ps[i], file, b);
    case block_word::tass_if:
    case block_word::tass_ifdef:
    case block_word::tass_ifndef:
        return read_tass_if(ps, i, to, file, b, next);
    case block_word::tass_for:
    case block_word::tass_rept:
    case block_word::tass_macro:
    case block_word::tass_logical:
    case block_word::tass_block: {
        const std::size_t end = block_end(ps, i, to, nullptr);
        if (end == to)
            return fail(at, "the block is not closed");
        next = end + 1;
        if (b.kind == block_word::tass_macro)
            return define_macro(ps, i + 1, end, file, b, false);
        if (b.kind == block_word::tass_logical)
            return read_logical(ps, i + 1, end, file,
                                b.words.size() > 1 ? joined(b.words, 1, b.words.size()) : "", at);
        if (b.kind == block_word::tass_block) {
            // NAME .block, .proc NAME (ca65), .scope [NAME]: NAME is the
            // block's label, its labels reached from outside as NAME.label.
            const std::string_view name = b.head == 1          ? b.words[0]
                                          : b.words.size() > 1 ? b.words[1]
                                                               : std::string_view();
            const std::size_t first = statements.size();
            if (!name.empty()) {
                statement label = at;
                label.label = name;
                label.symbol = intern(0, name);
                statements.push_back(std::move(label));
            }
            int inner = 0;
            if (!read_scope(ps, i + 1, end, file, name, inner))
                return false;
            // 64tass leaves out a NAME .proc that nothing refers to.
            if (b.head == 1 && same_word(b.words[1], ".proc")) {
                proc_block proc{first, statements.size(), {intern(0, name)}};
                for (std::size_t id = 0; id < symbol_keys.size(); ++id)
                    if (symbol_keys[id].first == inner)
                        proc.names.push_back(static_cast<int>(id));
                procs.push_back(std::move(proc));
            }
            return true;
        }
        return read_tass_loop(ps, i, end, file, b);
    }
    case block_word::acme_close:
        return fail(at, "a \"}\" that closes no block");
    default:
        return fail(at, text(b.words[b.head]) + " without the block it belongs to");
    }
}

// ACME's blocks: !if, !ifdef, !ifndef with an "else {" after the "}",
// !for, !while, !macro, !zone and !subzone.
bool assembler::read_acme_block(const std::vector<piece> &ps, std::size_t i, std::size_t to,
                                int file, const block_piece &b, std::size_t &next) {
    const statement at = at_piece(ps[i], file);
    const std::size_t end = block_end(ps, i, to, nullptr);
    if (end == to)
        return fail(at, "the block is not closed");
    next = end + 1;
    std::size_t else_from = 0, else_to = 0;
    if (next < to) {
        const block_piece after = classify(ps[next]);
        if (after.kind == block_word::acme_open && after.words.size() == 1 &&
            same_word(after.words[0], "else")) {
            else_from = next + 1;
            else_to = block_end(ps, next, to, nullptr);
            if (else_to == to)
                return fail(at_piece(ps[next], file), "the block is not closed");
        }
    }
    std::vector<std::string_view> w = b.words;
    // A label before the block's directive: "table !for i, 0, 7 {".
    if (w.size() > 1 && w[1][0] == '!' && w[0][0] != '!') {
        const std::string_view name = w[0].back() == ':' ? w[0].substr(0, w[0].size() - 1) : w[0];
        if (!is_name(name))
            return fail(at, "an unsupported block");
        statement label = at;
        label.label = name;
        if (!is_local_name(name))
            scope = ++scope_count;
        label.scope = scope;
        label.symbol = intern(scope, name);
        statements.push_back(std::move(label));
        w.erase(w.begin());
    }
    const std::string_view head = w.empty() ? std::string_view("{") : w[0];
    const std::string_view rest = w.size() > 1 ? joined(w, 1, w.size()) : std::string_view();
    const bool is_if = same_word(head, "!if"), is_ifdef = same_word(head, "!ifdef"),
               is_ifndef = same_word(head, "!ifndef");
    if (is_if || is_ifdef || is_ifndef) {
        if (else_to != 0)
            next = else_to + 1;
        std::int64_t holds = 0;
        if (is_if && !known_here(at, rest, holds))
            return false;
        if (!is_if && (w.size() != 2 || !is_name(w[1])))
            return fail(at, text(head) + " takes a name");
        if (!is_if)
            holds = defined_here(w[1]) == is_ifdef;
        if (holds != 0)
            return read_pieces(ps, i + 1, end, file);
        return else_to == 0 || read_pieces(ps, else_from, else_to, file);
    }
    const char *const lone_else = "else follows only !if, !ifdef and !ifndef";
    if (else_to != 0)
        return fail(at_piece(ps[else_from - 1], file), lone_else);
    if (same_word(head, "else"))
        return fail(at, lone_else);
    if (same_word(head, "!for")) {
        std::vector<std::string_view> items;
        split_list(rest, items);
        if (items.size() < 2 || items.size() > 3 || !is_name(items[0]))
            return fail(at, "!for takes NAME, START, END or NAME, END");
        std::int64_t first = 1, last = 0;
        if ((items.size() == 3 && !known_here(at, items[1], first)) ||
            !known_here(at, items.back(), last))
            return false;
        const std::int64_t step = first <= last ? 1 : -1;
        for (std::int64_t n = first;; n += step) {
            set_name(at, items[0], scope, n);
            if (!read_loop_pass(ps, i + 1, end, file, at))
                return false;
            if (n == last)
                return true;
        }
    }
    if (same_word(head, "!while")) {
        for (;;) {
            std::int64_t holds = 0;
            if (!known_here(at, rest, holds))
                return false;
            if (holds == 0)
                return true;
            if (!read_loop_pass(ps, i + 1, end, file, at))
                return false;
        }
    }
    if (same_word(head, "!do"))
        return read_acme_do(ps, i, end, to, file, {b.kind, w, 0, b.text}, next);
    if (same_word(head, "!macro"))
        return define_macro(ps, i + 1, end, file, {b.kind, w, 0, b.text}, true);
    if (same_word(head, "!pseudopc"))
        return read_logical(ps, i + 1, end, file, rest, at);
    if (same_word(head, "!zone") || same_word(head, "!zn") || same_word(head, "!subzone") ||
        same_word(head, "!sz")) {
        int inner = 0;
        return read_scope(ps, i + 1, end, file, std::string_view(), inner);
    }
    return fail(at, "an unsupported block");
}

// Code that runs at an address other than where it lies: ACME's !pseudopc
// ADDR { }, 64tass's .logical ADDR ... .here.
bool assembler::read_logical(const std::vector<piece> &ps, std::size_t from, std::size_t to,
                             int file, std::string_view address, const statement &at) {
    statement start = at;
    start.kind = statement_kind::logical_start;
    if (address.empty())
        return fail(at, "the code's address is missing");
    if (!read_value(address, start, start.value))
        return false;
    statements.push_back(std::move(start));
    if (!read_pieces(ps, from, to, file))
        return false;
    statement end = at_piece(ps[to], file);
    end.kind = statement_kind::logical_end;
    statements.push_back(std::move(end));
    return true;
}

// ACME's !do [while C | until C] { } [while C | until C]: the conditions
// before and after each pass of the body.
bool assembler::read_acme_do(const std::vector<piece> &ps, std::size_t i, std::size_t end,
                             std::size_t to, int file, const block_piece &b, std::size_t &next) {
    const statement at = at_piece(ps[i], file);
    // A condition: "while C" holds while C does, "until C" until it does.
    struct condition {
        bool given = false, until = false;
        std::string_view text;
    };
    auto read_condition = [&](const std::vector<std::string_view> &w, std::size_t from,
                              condition &c) {
        if (from >= w.size())
            return true;
        c.given = true;
        c.until = same_word(w[from], "until");
        if ((!c.until && !same_word(w[from], "while")) || from + 1 >= w.size())
            return fail(at, "!do's conditions are while C or until C");
        c.text = joined(w, from + 1, w.size());
        return true;
    };
    condition before, after;
    if (!read_condition(b.words, 1, before))
        return false;
    if (next < to) {
        std::vector<std::string_view> words;
        split_words(trimmed(ps[next].text), words);
        if (!words.empty() && (same_word(words[0], "while") || same_word(words[0], "until"))) {
            if (!read_condition(words, 0, after))
                return false;
            ++next;
        }
    }
    auto holds = [&](const condition &c, bool &go_on) {
        std::int64_t n = 1;
        if (c.given && !known_here(at, c.text, n))
            return false;
        go_on = !c.given || ((n != 0) != c.until);
        return true;
    };
    for (bool go_on = true;;) {
        if (!holds(before, go_on))
            return false;
        if (!go_on)
            return true;
        if (!read_loop_pass(ps, i + 1, end, file, at) || !holds(after, go_on))
            return false;
        if (!go_on)
            return true;
    }
}

// One pass of a loop's body, with local and anonymous labels of its own.
bool assembler::read_loop_pass(const std::vector<piece> &ps, std::size_t from, std::size_t to,
                               int file, const statement &at) {
    if (++loop_passes > most_repeats)
        return fail(at, "the loops make more than 1000000 passes");
    const int outer = scope;
    scope = ++scope_count;
    const bool read = read_pieces(ps, from, to, file);
    scope = outer;
    return read;
}

// The pieces of a scope: its local labels its own; named, its labels also
// reached from outside as NAME.label.
bool assembler::read_scope(const std::vector<piece> &ps, std::size_t from, std::size_t to, int file,
                           std::string_view name, int &block) {
    const int outer = scope, outer_own = own_scope;
    scope = ++scope_count;
    block = scope;
    if (!name.empty()) {
        own_names.push_back(labels_of(ps, from, to));
        own_scope = scope;
    }
    const std::size_t first_symbol = symbols.size();
    const bool read = read_pieces(ps, from, to, file);
    if (!name.empty()) {
        own_names.pop_back();
        own_scope = outer_own;
        // NAME.label for each label of the block, as 64tass has them.
        for (std::size_t id = first_symbol; id < symbols.size() && read; ++id)
            if (symbol_keys[id].first == block) {
                operands.push_back(text(name) + "." + text(symbol_keys[id].second));
                const auto [at, added] =
                    symbol_ids.try_emplace({0, operands.back()}, static_cast<int>(id));
                if (!added) { // named before the block: those names are the label
                    for (term &t : terms)
                        if (t.kind == term_kind::name && t.value == at->second)
                            t.value = static_cast<std::int64_t>(id);
                    at->second = static_cast<int>(id);
                }
            }
    }
    scope = outer;
    return read;
}

// 64tass's .if/.elsif/.else/.fi and .ifdef, .ifndef; ca65's .if/.else/.endif.
bool assembler::read_tass_if(const std::vector<piece> &ps, std::size_t i, std::size_t to, int file,
                             const block_piece &b, std::size_t &next) {
    std::vector<std::size_t> parts;
    const std::size_t end = block_end(ps, i, to, &parts);
    const statement at = at_piece(ps[i], file);
    if (end == to)
        return fail(at, "the block is not closed");
    next = end + 1;
    parts.push_back(end);
    std::size_t from = i;
    block_piece branch = b;
    for (const std::size_t part_end : parts) {
        const statement here = at_piece(ps[from], file);
        const std::vector<std::string_view> &w = branch.words;
        std::int64_t holds = 1;
        if (branch.kind == block_word::tass_ifdef || branch.kind == block_word::tass_ifndef) {
            if (w.size() != 2 || !is_name(w[1]))
                return fail(here, text(w[0]) + " takes a name");
            holds = defined_here(w[1]) == (branch.kind == block_word::tass_ifdef);
        } else if (branch.kind != block_word::tass_else &&
                   !known_here(here, w.size() > 1 ? joined(w, 1, w.size()) : "", holds)) {
            return false;
        }
        if (holds != 0)
            return read_pieces(ps, from + 1, part_end, file);
        from = part_end;
        if (from != end)
            branch = classify(ps[from]);
    }
    return true;
}

// 64tass's .for VAR = START, CONDITION, VAR += STEP (or VAR = VALUE) and
// .rept COUNT; ca65's .repeat COUNT[, VAR], the variable from 0.
bool assembler::read_tass_loop(const std::vector<piece> &ps, std::size_t i, std::size_t end,
                               int file, const block_piece &b) {
    const statement at = at_piece(ps[i], file);
    const std::vector<std::string_view> &w = b.words;
    const std::string_view rest = w.size() > 1 ? joined(w, 1, w.size()) : std::string_view();
    std::vector<std::string_view> items;
    split_list(rest, items);
    if (b.kind == block_word::tass_rept) {
        std::int64_t count = 0;
        if (items.size() > 2 || (items.size() == 2 && !is_name(items[1])))
            return fail(at, text(w[0]) + " takes COUNT[, NAME]");
        if (!known_here(at, items[0], count))
            return false;
        for (std::int64_t n = 0; n < count; ++n) {
            if (items.size() == 2)
                set_name(at, items[1], scope, n);
            if (!read_loop_pass(ps, i + 1, end, file, at))
                return false;
        }
        return true;
    }
    const std::size_t equals = items.empty() ? std::string_view::npos : items[0].find('=');
    if (items.size() != 3 || equals == std::string_view::npos ||
        !is_name(items[0].substr(0, equals)))
        return fail(at, ".for takes NAME = START, CONDITION, STEP");
    const std::string_view name = items[0].substr(0, equals);
    std::int64_t n = 0;
    if (!known_here(at, items[0].substr(equals + 1), n))
        return false;
    // The step: NAME += V, NAME -= V or NAME = V.
    const std::string_view step = items[2];
    const std::size_t step_equals = step.find('=');
    const char op = step_equals != std::string_view::npos && step_equals > 0 &&
                            (step[step_equals - 1] == '+' || step[step_equals - 1] == '-')
                        ? step[step_equals - 1]
                        : '=';
    if (step_equals == std::string_view::npos || step.substr(0, step_equals - (op != '=')) != name)
        return fail(at, ".for's step is NAME += V, NAME -= V or NAME = V");
    for (;;) {
        set_name(at, name, scope, n);
        std::int64_t holds = 0, by = 0;
        if (!known_here(at, items[1], holds))
            return false;
        if (holds == 0)
            return true;
        if (!read_loop_pass(ps, i + 1, end, file, at) ||
            !known_here(at, step.substr(step_equals + 1), by))
            return false;
        n = op == '+' ? n + by : op == '-' ? n - by : by;
    }
}

// A macro's definition: ACME's !macro NAME [PARAMETERS] {, 64tass's NAME
// .macro [PARAMETERS], ca65's .macro NAME [PARAMETERS].
bool assembler::define_macro(const std::vector<piece> &ps, std::size_t from, std::size_t to,
                             int file, const block_piece &b, bool acme) {
    const std::vector<std::string_view> &w = b.words;
    const std::size_t name_at = acme || b.head == 0 ? 1 : 0;
    const statement at = at_piece(ps[from - 1], file);
    if (name_at >= w.size() || !is_name(w[name_at]))
        return fail(at, "a macro needs a name");
    macro m{w[name_at], acme, !acme && b.head == 0, {}, &ps, from, to, file};
    const std::size_t params_at = 2; // after the name and the directive, in every spelling
    if (params_at < w.size()) {
        std::vector<std::string_view> items;
        split_list(joined(w, params_at, w.size()), items);
        for (std::string_view p : items) {
            const std::string_view bare = !p.empty() && p[0] == '~' ? p.substr(1) : p;
            if (!is_name(bare))
                return fail(at, "a macro's parameters are names");
            m.parameters.push_back(p);
        }
    }
    if (find_macro(m.name) != nullptr)
        return fail(at, "the macro \"" + text(m.name) + "\" is defined twice");
    macros.push_back(std::move(m));
    return true;
}

// The labels that pieces define: a name in the first column or before ":".
std::vector<std::string_view> assembler::labels_of(const std::vector<piece> &ps, std::size_t from,
                                                   std::size_t to) const {
    std::vector<std::string_view> labels;
    for (std::size_t j = from; j < to; ++j) {
        const std::string_view t = trimmed(ps[j].text);
        const auto [first, second] = first_words(t);
        const bool colon = !first.empty() && first.back() == ':';
        const std::string_view name = first.substr(0, first.size() - colon);
        if (is_name(name) && !is_mnemonic(name) && tass_block_word(second) == block_word::none &&
            (ps[j].first_column || colon))
            labels.push_back(name);
    }
    return labels;
}

// The text with value put for each mark, the text put not looked at again.
void put_for(text &t, std::string_view mark, std::string_view value) {
    for (std::size_t at = 0; (at = t.find(mark, at)) != text::npos; at += value.size())
        t.replace(at, mark.size(), value);
}

// A macro's call: ACME's +NAME VALUES binds its parameters to the values
// (a "~" parameter to the name given); 64tass's #NAME or .NAME puts the
// texts given for \1 to \9 and \PARAMETER, ca65's NAME for its parameters.
// Each call has local labels of its own, and 64tass's and ca65's macros
// their labels too.
bool assembler::call_macro(const piece &pc, int file, const block_piece &b) {
    if (b.head == 1) { // the label before the call, as a piece of its own
        const std::string_view label = b.words[0];
        const bool plain = all_signs(label) || label.back() == ':';
        operands.push_back(plain ? text(label) : text(label) + ":");
        split_words(operands.back(), piece_words);
        if (!read_one({operands.back(), pc.line, pc.first_column}, operands.back(), file))
            return false;
    }
    const statement at = at_piece(pc, file);
    const std::string_view head = b.words[b.head];
    const bool marked = head[0] == '+' || head[0] == '#' ||
                        (head[0] == '.' && find_macro(head.substr(1)) != nullptr);
    const std::string_view name = marked ? head.substr(1) : head;
    const macro *m = find_macro(name);
    if (m == nullptr)
        return fail(at, "no macro \"" + text(name) + "\" is defined before this");
    if (macro_depth >= 64)
        return fail(at, "the macros call each other deeper than 64");
    if (++macro_calls > most_repeats)
        return fail(at, "the macros are called more than 1000000 times");
    std::vector<std::string_view> values;
    if (b.words.size() > b.head + 1)
        split_list(joined(b.words, b.head + 1, b.words.size()), values);
    // 64tass's \1 to \9 take values past the named parameters.
    if (m->acme ? values.size() != m->parameters.size() : values.size() < m->parameters.size())
        return fail(at, "the macro \"" + text(name) + "\" takes " +
                            decimal(static_cast<std::int64_t>(m->parameters.size())) +
                            " values, not " + decimal(static_cast<std::int64_t>(values.size())));
    const int outer = scope, outer_call = call;
    scope = ++scope_count;
    ++macro_depth;
    bool read = true;
    if (m->acme) {
        // The parameters' names as they were, once the call is read.
        std::vector<std::pair<symbol_key, int>> kept;
        for (std::size_t k = 0; k < values.size() && read; ++k) {
            const std::string_view p = m->parameters[k];
            const bool reference = p[0] == '~';
            const symbol_key key = key_of(scope, reference ? p.substr(1) : p);
            const auto found = symbol_ids.find(key);
            kept.push_back({key, found == symbol_ids.end() ? -1 : found->second});
            if (reference) {
                if (!values[k].empty() && values[k][0] == '~')
                    values[k].remove_prefix(1);
                if (!is_name(values[k])) {
                    read = fail(at, "a \"~\" parameter takes a name");
                    break;
                }
                symbol_ids[key] = intern(outer, values[k]);
                continue;
            }
            statement caller = at;
            caller.scope = outer;
            expression e;
            read = read_value(values[k], caller, e);
            if (read)
                set_name(at, p, scope, e);
        }
        call = ++call_count;
        read = read && read_pieces(*m->pieces, m->from, m->to, m->file);
        for (auto k = kept.rbegin(); k != kept.rend(); ++k)
            if (k->second < 0)
                symbol_ids.erase(k->first);
            else
                symbol_ids[k->first] = k->second;
    } else {
        std::vector<piece> body;
        for (std::size_t j = m->from; j < m->to; ++j) {
            text t(m->pieces->at(j).text);
            for (std::size_t k = values.size(); k-- > 0;) {
                const text mark = "\\" + decimal(static_cast<std::int64_t>(k + 1));
                put_for(t, mark, values[k]);
            }
            for (std::size_t k = 0; k < m->parameters.size(); ++k) {
                const text mark = "\\" + text(m->parameters[k]);
                put_for(t, mark, values[k]);
                // ca65 puts the values for the parameters' names themselves.
                for (std::size_t from = 0;
                     m->bare && (from = t.find(m->parameters[k], from)) != text::npos;) {
                    const std::size_t after = from + m->parameters[k].size();
                    const bool whole = (from == 0 || !continues_name(t[from - 1])) &&
                                       (after == t.size() || !continues_name(t[after]));
                    if (whole)
                        t.replace(from, m->parameters[k].size(), values[k]);
                    from += whole ? values[k].size() : 1;
                }
            }
            expanded_bytes += static_cast<std::int64_t>(t.size());
            if (expanded_bytes > most_expanded) {
                read = fail(at, "the macros' texts grow past 16 MiB");
                break;
            }
            file_texts.push_back(std::move(t));
            body.push_back(
                {file_texts.back(), m->pieces->at(j).line, m->pieces->at(j).first_column});
        }
        piece_lists.push_back(std::move(body));
        const std::vector<piece> &ps = piece_lists.back();
        own_names.push_back(labels_of(ps, 0, ps.size()));
        const int outer_own = own_scope;
        own_scope = scope;
        call = ++call_count;
        read = read && read_pieces(ps, 0, ps.size(), m->file);
        own_names.pop_back();
        own_scope = outer_own;
    }
    --macro_depth;
    scope = outer;
    call = outer_call;
    return read;
}

// A piece that is no block: t its text without the blanks around it, its
// words split into piece_words.
bool assembler::read_piece(const piece &pc, std::string_view t, std::size_t index, statement &s) {
    std::vector<std::string_view> &w = piece_words;
    s.call = call;
    s.line = pc.line;
    s.number = instruction_count + 1;
    if (w.empty())
        return true;
    s.source = t;
    if (t.find('\0') != std::string_view::npos)
        return fail(s, "a NUL byte");
    if ((w[0][0] == '!' && same_word(w[0], "!set")) ||
        (w.size() > 1 && (w[1][0] == '.' || w[1][0] == ':') &&
         (same_word(w[1], ".var") || same_word(w[1], ".set") || w[1].compare(0, 2, ":=") == 0)))
        return read_variable(w, s);
    std::size_t first = 0;
    std::string_view label;
    bool anonymous = false;
    const std::string_view w0 = w[0];
    const directive *const d0 = find_directive(w0);
    mnemonic_id m0 = mnemonic_id::NOP;
    const bool mnemonic = find_mnemonic(w0, m0);
    const std::size_t colon = w0.find(':');
    const bool named = colon != std::string_view::npos && is_name(w0.substr(0, colon));
    if (colon != std::string_view::npos && (colon + 1 == w0.size() || named)) {
        const std::string_view before = w0.substr(0, colon);
        if (named)
            label = before;
        // "-:" and "+:"; ca65's ":" alone, found by ":-" and ":+".
        anonymous = !named && (before.empty() ? colon + 1 == w0.size() : all_signs(before));
        if (anonymous)
            label = before.empty() ? w0.substr(0, 1) : before;
        s.label_part = colon + 1;
        if (colon + 1 == w0.size())
            first = 1;
        else
            w[0] = w0.substr(colon + 1); // "loop:dex"
    } else if (all_signs(w0)) {
        label = w0;
        anonymous = true;
        first = 1;
    } else if (stands_as_directive(w, d0, pc.first_column)) {
        return fail(s, "an unsupported directive");
    } else if (w0[0] == '.' && d0 == nullptr && is_name(w0)) {
        label = w0;
        first = 1;
    } else if ((!mnemonic || names_interrupt(m0, w, pc.first_column)) && !is_directive_word(w0) &&
               is_name(w0) && w0.find('=') == std::string_view::npos) {
        const bool assignment = w.size() > 1 && w[1][0] == '=';
        if (!assignment) {
            if (w.size() == 1 ? !pc.first_column : !(is_mnemonic(w[1]) || is_directive_word(w[1])))
                return fail(s, "an unknown mnemonic");
            label = w0;
            first = 1;
        }
    }
    if (!label.empty()) {
        if (anonymous) {
            s.anonymous = static_cast<int>(anonymous_labels.size());
            anonymous_labels.push_back({index, label[0], label.size(), 0, false, call});
        } else {
            if (!is_local_name(label))
                scope = ++scope_count;
            s.label = label;
            s.symbol = intern(scope, label);
        }
    }
    s.scope = scope;
    if (first == 1)
        s.label_part = w0.size() + 1;
    if (first >= w.size())
        return true;
    const bool same_head = w[first].data() == w0.data() && w[first].size() == w0.size();
    if (!read_statement(w, first, s, same_head ? d0 : find_directive(w[first])))
        return false;
    if (s.kind == statement_kind::instruction)
        s.code = join(w, first, " ");
    if (s.kind == statement_kind::zone)
        scope = ++scope_count, s.scope = scope;
    return true;
}

// A name that may be set again: ACME's !set NAME = VALUE, 64tass's NAME .var
// VALUE and NAME := VALUE, ca65's NAME .set VALUE. The value is read with
// the name as it stood; from here on the name is the new one.
bool assembler::read_variable(const std::vector<std::string_view> &w, statement &s) {
    s.scope = scope;
    operands.push_back(operand_text(w, same_word(w[0], "!set") ? 1 : 0, w.size()));
    std::string_view all = operands.back();
    std::size_t name_end = 0;
    while (name_end < all.size() &&
           (continues_name(all[name_end]) || (name_end == 0 && starts_name(all[0]))))
        ++name_end;
    const std::string_view name = all.substr(0, name_end);
    std::string_view rest = all.substr(name_end);
    for (const char *sign : {"=", ".var", ".set", ":="})
        if (rest.size() >= std::strlen(sign) &&
            same_word(rest.substr(0, std::strlen(sign)), sign)) {
            rest.remove_prefix(std::strlen(sign));
            break;
        }
    if (!is_name(name) || rest.size() == all.size() - name_end)
        return fail(s, "a name is set as NAME = VALUE, NAME .var VALUE or NAME := VALUE");
    s.kind = statement_kind::constant;
    s.name = name;
    if (!read_value(rest, s, s.value))
        return false;
    s.symbol = rebind(scope, name);
    return true;
}

// d is the directive that the statement's first word is, if it is one.
bool assembler::read_statement(const std::vector<std::string_view> &w, std::size_t first,
                               statement &s, const directive *d) {
    const std::string_view head = w[first];
    if (find_mnemonic(head, s.mnemonic))
        return read_instruction(w, first, s);
    // ACME's "+1" and "+2" after a mnemonic force its operand's size.
    if (head.size() > 2 && head[head.size() - 2] == '+' &&
        (head.back() == '1' || head.back() == '2') &&
        find_mnemonic(head.substr(0, head.size() - 2), s.mnemonic)) {
        s.forced = head.back() == '2' ? 2 : 1;
        return read_instruction(w, first, s);
    }
    const bool assigns =
        std::any_of(w.begin() + static_cast<long>(first), w.end(),
                    [](std::string_view word) { return word.find('=') != word.npos; });
    const text rest = assigns ? operand_text(w, first, w.size()) : text();
    const std::size_t equals = rest.find('=');
    const std::string_view left = std::string_view(rest).substr(0, equals);
    if (equals != text::npos && (left == "*" || is_name(left)) && !is_directive_word(head)) {
        operands.push_back(rest.substr(equals + 1));
        if (left != "*" && is_string(operands.back())) { // a name of a text: a file's path
            string_names.emplace_back(w[first].substr(0, left.size()), unquoted(operands.back()));
            return true;
        }
        s.kind = left == "*" ? statement_kind::origin : statement_kind::constant;
        s.name = left == "*" ? std::string_view() : w[first].substr(0, left.size());
        if (s.kind == statement_kind::constant && !s.label.empty())
            return fail(s, "a constant takes no label");
        if (s.kind == statement_kind::constant)
            s.symbol = intern(s.scope, s.name);
        return read_value(operands.back(), s, s.value);
    }
    if (!is_directive_word(head))
        return fail(s, "an unknown mnemonic");
    if (d == nullptr)
        return fail(s, "an unsupported directive");
    s.kind = d->kind;
    const std::string_view list = first + 1 < w.size() ? joined(w, first + 1, w.size()) : "";
    switch (d->kind) {
    case statement_kind::origin:
        if (list.empty())
            return fail(s, ".org needs an address");
        return read_value(list, s, s.value);
    case statement_kind::bytes:
    case statement_kind::text:
    case statement_kind::fill:
    case statement_kind::skip:
    case statement_kind::align:
    case statement_kind::binary:
    case statement_kind::error_message:
    case statement_kind::warning_message:
        s.width = d->width;
        s.shape = d->form;
        s.text_as = d->kind == statement_kind::text ? acme_text
                    : head[0] == '.'                ? tass_text
                                                    : d->text_as;
        s.strict = head[0] == '.' && settings.ascii;
        s.rounds_down = head[0] == '.';
        if (s.kind == statement_kind::text)
            s.kind = statement_kind::bytes;
        return read_data(list, *d, s);
    case statement_kind::hex:
        return read_hex(list, s);
    case statement_kind::tass_encoding:
    case statement_kind::acme_encoding:
        return read_encoding(list, s);
    case statement_kind::include:
        if (string_named(list) != nullptr) {
            s.name = *string_named(list);
            return true;
        }
        if (!is_string(list))
            return fail(s, "a file is included as \"PATH\"");
        s.name = list.substr(1, list.size() - 2);
        return true;
    default: // !zone with or without its name, and what changes no byte
        return true;
    }
}

bool assembler::read_data(std::string_view list, const directive &d, statement &s) {
    std::vector<std::string_view> &items = list_items;
    split_list(list, items);
    s.items.reserve(items.size());
    if (list.empty())
        return fail(s, "a value is missing");
    if (d.kind == statement_kind::binary) {
        const std::string_view *named = string_named(items[0]);
        if (items.size() > 3 || (!is_string(items[0]) && named == nullptr))
            return fail(s, "a file is included as \"PATH\"[, SKIP[, LENGTH]], or with !binary "
                           "as \"PATH\"[, LENGTH[, SKIP]]");
        for (std::size_t i = 1; i < items.size(); ++i) {
            s.items.push_back({false, {}, {}});
            if (!items[i].empty() && !read_value(items[i], s, s.items.back().value))
                return false;
        }
        // ACME's !binary takes LENGTH first: a lone value is the length.
        if (d.form == variant::acme_order && s.items.size() == 1)
            s.items.push_back({false, {}, {}}); // no SKIP, once the two change places
        if (d.form == variant::acme_order && s.items.size() == 2)
            std::swap(s.items[0], s.items[1]);
        const std::string_view name = named ? *named : items[0].substr(1, items[0].size() - 2);
        const text path = found_from(files[static_cast<std::size_t>(s.file)].folder, name);
        text bytes;
        if (!read_file(path.c_str(), bytes))
            return fail(s, text(name) + ": " + std::strerror(errno));
        s.bytes.assign(bytes.begin(), bytes.end());
        return true;
    }
    if (d.kind == statement_kind::fill && items.size() > 2)
        return fail(s, ".fill takes a count and a byte");
    if (d.kind == statement_kind::skip && items.size() > 1)
        return fail(s, "!skip takes a count");
    if (d.kind == statement_kind::align && items.size() > (d.form == variant::acme_align ? 3 : 2))
        return fail(s, d.form == variant::acme_align ? "!align takes AND, EQUAL[, FILL]"
                                                     : ".align takes a size and a byte");
    if (d.kind == statement_kind::align && d.form == variant::acme_align && items.size() < 2)
        return fail(s, "!align takes AND, EQUAL[, FILL]");
    const bool strings =
        ((d.kind == statement_kind::bytes || d.kind == statement_kind::text) && d.width == 1) ||
        d.kind == statement_kind::error_message || d.kind == statement_kind::warning_message;
    bool has_format = false;
    // A data list's size where no format(...) makes it vary.
    std::int64_t fixed = s.kind == statement_kind::bytes &&
                         (d.form == variant::null_end || d.form == variant::length_first);
    for (std::string_view item : items) {
        if (item.empty())
            return fail(s, "a value is missing");
        if (strings && is_string(item)) {
            s.items.push_back({true, unquoted(item), {}});
            fixed += static_cast<std::int64_t>(s.items.back().string.size());
            continue;
        }
        if (strings && item[0] == 'f' && item.compare(0, 7, "format(") == 0 && item.back() == ')') {
            if (!read_format(item.substr(7, item.size() - 8), s))
                return false;
            has_format = true;
            continue;
        }
        s.items.push_back({false, {}, {}});
        fixed += s.width;
        if (!read_value(item, s, s.items.back().value))
            return false;
    }
    if (d.form == variant::screen_xor && (s.items.size() < 2 || s.items[0].is_string))
        return fail(s, "!scrxor takes a value to XOR with, then its texts");
    if (s.kind == statement_kind::bytes && !has_format) // !scrxor's first value is no byte
        s.fixed_size = fixed - (s.shape == variant::screen_xor ? s.width : 0);
    return true;
}

// 64tass's format("TEXT", VALUES): the text with %d, %x, %X, %s (a flag of
// "-", "0", "+" or " ", a width) put for the values in turn.
bool assembler::read_format(std::string_view inside, statement &s) {
    std::vector<std::string_view> parts;
    split_list(inside, parts);
    if (!is_string(parts[0]))
        return fail(s, "format takes a \"TEXT\" first");
    data_item item{false, parts[0].substr(1, parts[0].size() - 2), {}};
    item.is_format = true;
    std::size_t wanted = 0;
    for (std::size_t i = 0; i < item.string.size(); ++i) {
        if (item.string[i] != '%')
            continue;
        const std::size_t end = item.string.find_first_not_of("-0+ 0123456789", i + 1);
        if (end != std::string_view::npos && item.string[end] == '%' && end == i + 1) {
            i = end;
            continue;
        }
        if (end == std::string_view::npos || std::strchr("dxXs", item.string[end]) == nullptr ||
            end - i > 8)
            return fail(s, "format knows %d, %x, %X and %s, with a flag and a width");
        ++wanted;
        i = end;
    }
    if (parts.size() - 1 != wanted)
        return fail(s, "format's text wants " + decimal(static_cast<std::int64_t>(wanted)) +
                           " values");
    s.items.push_back(item);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        s.items.push_back({false, {}, {}});
        s.items.back().is_argument = true;
        if (parts[i].empty() || !read_value(parts[i], s, s.items.back().value))
            return parts[i].empty() ? fail(s, "a value is missing") : false;
    }
    return true;
}

// !hex: pairs of hex digits, blanks between them or not.
bool assembler::read_hex(std::string_view list, statement &s) {
    auto digit = [](char c) {
        const char d = lower_case(c);
        return d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : -1;
    };
    if (list.empty() || list.size() % 2 != 0)
        return fail(s, "!hex takes pairs of hex digits");
    for (std::size_t i = 0; i < list.size(); i += 2) {
        const int high = digit(list[i]), low = digit(list[i + 1]);
        if (high < 0 || low < 0)
            return fail(s, "!hex takes pairs of hex digits");
        s.bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return true;
}

// .enc "NAME" (64tass: "none" or "screen") and !convtab NAME (ACME: raw,
// pet or scr): how the strings after it are encoded.
bool assembler::read_encoding(std::string_view list, const statement &s) {
    const bool tass = s.kind == statement_kind::tass_encoding;
    const std::string_view name = is_string(list) ? list.substr(1, list.size() - 2) : list;
    if (tass && same_word(name, "none"))
        tass_text = settings.ascii ? encoding::petscii : encoding::raw;
    else if (tass && same_word(name, "screen"))
        tass_text = settings.ascii ? encoding::screen : encoding::screen_of_raw;
    else if (!tass && same_word(name, "raw"))
        acme_text = encoding::raw;
    else if (!tass && same_word(name, "pet"))
        acme_text = encoding::petscii;
    else if (!tass && same_word(name, "scr"))
        acme_text = encoding::screen;
    else
        return fail(s,
                    tass ? "an encoding is \"none\" or \"screen\"" : "a table is raw, pet or scr");
    return true;
}

// The trailing words "taken" and "cross" are the trace's flags; the first
// word after the mnemonic always starts the operand.
bool assembler::read_instruction(const std::vector<std::string_view> &w, std::size_t first,
                                 statement &s) {
    s.kind = statement_kind::instruction;
    const mnemonic_info &info = info_of(s.mnemonic);
    std::size_t end = w.size();
    while (end > first + 2 && (same_word(w[end - 1], "taken") || same_word(w[end - 1], "cross"))) {
        bool &flag = same_word(w[end - 1], "taken") ? s.taken : s.cross;
        if (flag)
            return fail(s, "a flag is given twice");
        flag = true;
        --end;
    }
    if (info.kind == op_kind::jam && why == purpose::trace)
        return fail(s, "jam stops the CPU");
    if (why == purpose::run) {
        if (s.mnemonic == mnemonic_id::IRQ || s.mnemonic == mnemonic_id::NMI)
            return fail(s, "an interrupt is no instruction of a run");
        if (s.taken || s.cross)
            return fail(s, "a run decides \"taken\" and \"cross\" itself");
    }
    if (end == first + 1) {
        if (info.kind == op_kind::branch)
            return fail(s, "a branch needs its target");
        s.form = operand_form::fixed;
        if (has_mode(s.mnemonic, address_mode::acc))
            s.mode = address_mode::acc;
        else if (has_mode(s.mnemonic, address_mode::imp))
            s.mode = address_mode::imp;
        else
            return fail(s, "an operand is missing");
    } else {
        // The operand's size forced: 64tass's "@b" and "@w" before it, ca65's
        // "z:" and "a:" at its start.
        std::size_t from = first + 1;
        if (end > from + 1 && (same_word(w[from], "@b") || same_word(w[from], "@w")))
            s.forced = lower_case(w[from++][1]) == 'w' ? 2 : 1;
        std::string_view op = joined(w, from, end);
        if (op.size() > 2 && op[1] == ':' &&
            (lower_case(op[0]) == 'a' || lower_case(op[0]) == 'z')) {
            s.forced = lower_case(op[0]) == 'a' ? 2 : 1;
            op.remove_prefix(2);
        }
        if (!read_operand(op, s))
            return false;
    }
    const bool indexed_read =
        reads_across_pages(info.kind, s.form == operand_form::direct ? s.absolute : s.mode);
    if (s.taken && info.kind != op_kind::branch)
        return fail(s, "\"taken\" is only for a branch");
    if (s.cross && !indexed_read && !s.taken)
        return fail(s, cross_only);
    return true;
}

text lacks_mode(const mnemonic_info &m, address_mode mode) {
    return text(m.name) + " has no " + mode_name(mode) + " mode";
}

bool ends_with_index(std::string_view v, char index) {
    return v.size() >= 2 && v[v.size() - 2] == ',' && lower_case(v.back()) == index;
}

bool assembler::read_operand(std::string_view op, statement &s) {
    const mnemonic_info &info = info_of(s.mnemonic);
    bool takes_one = false; // has a mode after imp and acc
    for (int m = static_cast<int>(address_mode::imm); m <= static_cast<int>(address_mode::rel); ++m)
        takes_one = takes_one || has_mode(s.mnemonic, static_cast<address_mode>(m));
    if (!takes_one)
        return fail(s, "takes no operand");
    s.form = operand_form::fixed;
    if (info.kind == op_kind::branch) {
        s.mode = address_mode::rel;
        s.has_operand = why == purpose::run; // the trace does not look at it
        return !s.has_operand || read_value(op, s, s.value);
    }
    if (same_word(op, "a") && has_mode(s.mnemonic, address_mode::acc)) {
        s.mode = address_mode::acc;
        return true;
    }
    s.has_operand = true;
    if (op[0] == '#') {
        if (op.size() < 2)
            return fail(s, "\"#\" needs a value after it");
        if (!has_mode(s.mnemonic, address_mode::imm))
            return fail(s, lacks_mode(info, address_mode::imm));
        s.mode = address_mode::imm;
        return read_value(op.substr(1), s, s.value);
    }
    if (op[0] == '(') {
        const char *indirect_form = "an indirect operand is (V,X), (V),Y or (V)";
        const std::size_t close = closing(op);
        if (close == std::string_view::npos)
            return fail(s, indirect_form);
        std::string_view inner = op.substr(1, close - 1);
        const std::string_view after = op.substr(close + 1);
        address_mode mode = address_mode::ind;
        bool indirect = true;
        if (after.empty() && ends_with_index(inner, 'x')) {
            mode = address_mode::izx;
            inner.remove_suffix(2);
        } else if (after.size() == 2 && ends_with_index(after, 'y')) {
            mode = address_mode::izy;
        } else if (after.size() == 2 && ends_with_index(after, 'x')) {
            return fail(s, indirect_form);
        } else if (!after.empty()) {
            indirect = false; // "(2+3)*4": parentheses that only group
        }
        if (indirect) {
            if (inner.empty() || is_list(inner))
                return fail(s, indirect_form);
            if (!read_value(inner, s, s.value))
                return false;
            if (mode != address_mode::ind && s.value.lone_number && !s.value.zero_page_form)
                return fail(s, zero_page_only);
            if (!has_mode(s.mnemonic, mode))
                return fail(s, lacks_mode(info, mode));
            s.mode = mode;
            return true;
        }
    }
    std::string_view v = op;
    s.mode = address_mode::zp;
    s.absolute = address_mode::abs;
    if (ends_with_index(v, 'x')) {
        s.mode = address_mode::zpx;
        s.absolute = address_mode::abx;
        v.remove_suffix(2);
    } else if (ends_with_index(v, 'y')) {
        s.mode = address_mode::zpy;
        s.absolute = address_mode::aby;
        v.remove_suffix(2);
    }
    if (v.empty() || is_list(v))
        return fail(s, "an operand is V, V,X or V,Y, and V holds no \",\"");
    if (!read_value(v, s, s.value))
        return false;
    const bool zero_page = has_mode(s.mnemonic, s.mode) && s.forced != 2;
    const bool absolute = has_mode(s.mnemonic, s.absolute) && (s.forced != 1 || !zero_page);
    if (s.value.lone_number || s.forced != 0) { // decided by its form, or forced
        if (!((s.value.zero_page_form || s.forced == 1) && zero_page)) {
            if (!absolute)
                return fail(s, lacks_mode(info, s.absolute));
            s.mode = s.absolute;
        }
        return true;
    }
    if (!zero_page && !absolute)
        return fail(s, lacks_mode(info, s.absolute));
    if (!zero_page) // absolute whatever the value: no pass needs to know it
        s.mode = s.absolute;
    else
        s.form = operand_form::direct;
    return true;
}

// ---- Passes -----------------------------------------------------------------

bool assembler::value(const statement &s, const expression &e, ::value &v) {
    names n(*this, s);
    text reason;
    if (!value_of(e, terms, n, stack, v, reason)) {
        if (!emitting)
            v = {false, 0};
        return emitting ? fail(s, reason) : true;
    }
    return true;
}

void assembler::define(int id, std::int64_t v, bool known) {
    symbol &sym = symbols[static_cast<std::size_t>(id)];
    if (sym.value != v || sym.known != known)
        note_change();
    sym.value = v;
    sym.known = known;
    sym.defined_in = pass;
}

// Zero page where the value is known to lie in page 0 and the mnemonic has
// that mode; else absolute.
address_mode assembler::mode_of(const statement &s, const ::value &v) const {
    if (s.form != operand_form::direct)
        return s.mode;
    const bool page_zero =
        s.forced == 0 ? v.known && v.number >= 0 && v.number <= 255 : s.forced == 1;
    return page_zero && has_mode(s.mnemonic, s.mode) ? s.mode : s.absolute;
}

std::int64_t assembler::size_of(statement &s) {
    ::value v{false, 0};
    switch (s.kind) {
    case statement_kind::instruction:
        if (s.mnemonic == mnemonic_id::IRQ || s.mnemonic == mnemonic_id::NMI)
            return 0;
        if (s.form == operand_form::direct)
            value(s, s.value, v);
        return 1 + operand_size(mode_of(s, v));
    case statement_kind::bytes: {
        if (s.fixed_size >= 0)
            return s.fixed_size;
        std::int64_t n = s.shape == variant::null_end || s.shape == variant::length_first;
        for (std::size_t i = s.shape == variant::screen_xor; i < s.items.size(); ++i) {
            const data_item &item = s.items[i];
            if (item.is_format) {
                format_values.clear();
                for (std::size_t k = i + 1; k < s.items.size() && s.items[k].is_argument; ++k) {
                    value(s, s.items[k].value, v);
                    format_values.push_back(v.number);
                }
                n += static_cast<std::int64_t>(formatted(item, format_values).size());
            } else if (!item.is_argument) {
                n += item.is_string ? static_cast<std::int64_t>(item.string.size()) : s.width;
            }
        }
        return n;
    }
    case statement_kind::hex:
        return static_cast<std::int64_t>(s.bytes.size());
    case statement_kind::fill:
    case statement_kind::skip:
        value(s, s.items[0].value, v);
        return v.known && v.number >= 0 && v.number <= 65536 ? v.number : 0;
    case statement_kind::align: {
        ::value mask{false, 0};
        value(s, s.items[0].value, mask);
        if (s.items.size() > 1 && s.shape == variant::acme_align)
            value(s, s.items[1].value, v);
        return mask.known && (v.known || s.shape != variant::acme_align)
                   ? alignment(s.shape, s.address, mask.number, v.number)
                   : 0;
    }
    case statement_kind::binary: {
        ::value skip{true, 0}, length{false, 0};
        if (s.items.size() > 0 && s.items[0].value.count != 0)
            value(s, s.items[0].value, skip);
        if (s.items.size() > 1 && s.items[1].value.count != 0)
            value(s, s.items[1].value, length);
        const std::int64_t size = static_cast<std::int64_t>(s.bytes.size());
        const std::int64_t from =
            skip.known && skip.number >= 0 && skip.number <= size ? skip.number : 0;
        // ACME pads a file shorter than the length with zeros.
        const bool pads = s.shape == variant::acme_order;
        return length.known && length.number >= 0 &&
                       (length.number <= size - from || (pads && length.number <= 65536))
                   ? length.number
                   : size - from;
    }
    default:
        return 0;
    }
}

bool assembler::size_pass() {
    std::int64_t address = 0xc000;
    logicals.clear();
    shift = 0;
    changed = false;
    saw_unknown = false;
    for (current = 0; current < statements.size(); ++current)
        if (!size_step(statements[current], address))
            return false;
    return true;
}

// A statement's address and size in this pass, its label and constant
// defined; a name defined twice is a fault of the passes, not of the
// reading's own pass (0).
inline bool assembler::size_step(statement &s, std::int64_t &address) {
    {
        if (s.kind == statement_kind::logical_start) {
            ::value v{false, 0};
            value(s, s.value, v);
            logicals.push_back({address, v.known ? v.number : address});
            shift += address - logicals.back().second;
            address = logicals.back().second;
        } else if (s.kind == statement_kind::logical_end && !logicals.empty()) {
            const auto [lies, runs] = logicals.back();
            logicals.pop_back();
            shift -= lies - runs;
            address = lies + (address - runs);
        }
        s.shift = shift;
        if (s.kind == statement_kind::origin) {
            s.before = address;
            ::value v{false, 0};
            value(s, s.value, v);
            if (v.known && v.number >= 0 && v.number <= 0xffff)
                address = v.number;
        }
        if (s.address != address)
            note_change();
        s.address = address;
        if (s.anonymous >= 0) {
            anonymous_label &l = anonymous_labels[static_cast<std::size_t>(s.anonymous)];
            if (!l.known || l.address != address)
                note_change();
            l = {l.piece, l.sign, l.count, address, true, l.call};
        }
        if (!s.label.empty()) {
            if (pass > 0 && symbols[static_cast<std::size_t>(s.symbol)].defined_in == pass) {
                fail(s, "\"" + text(s.label) + "\" is defined twice");
                error.typed = words_of(s, true);
                return false;
            }
            define(s.symbol, address, true);
        }
        if (s.kind == statement_kind::constant) {
            if (pass > 0 && symbols[static_cast<std::size_t>(s.symbol)].defined_in == pass)
                return fail(s, "\"" + text(s.name) + "\" is defined twice");
            ::value v{false, 0};
            value(s, s.value, v);
            define(s.symbol, v.number, v.known);
        }
        const std::int64_t size = size_of(s);
        if (size != s.size)
            note_change();
        s.size = size;
        address += size;
    }
    return true;
}

bool assembler::too_big(const statement &s, std::int64_t v, int width, bool signed_only) {
    const std::int64_t low = -(std::int64_t{1} << (8 * width - 1));
    const std::int64_t high = signed_only ? -low - 1 : (std::int64_t{1} << (8 * width)) - 1;
    const char *const sizes[] = {"byte", "word", "value of 3 bytes", "value of 4 bytes"};
    char message[96];
    std::snprintf(message, sizeof message, "the value %lld does not fit a %s (%lld to %lld)",
                  static_cast<long long>(v), sizes[width - 1], static_cast<long long>(low),
                  static_cast<long long>(high));
    return fail(s, message);
}

// The bytes before the next address that .align (a multiple of size) or
// !align (where the address's AND bits are EQUAL) asks for; -1 where none
// within 64 KiB is.
std::int64_t alignment(variant form, std::int64_t at, std::int64_t size_or_and,
                       std::int64_t equal) {
    if (form != variant::acme_align)
        return size_or_and > 0 ? (size_or_and - at % size_or_and) % size_or_and : 0;
    for (std::int64_t k = 0; k <= 65536; ++k)
        if (((at + k) & size_or_and) == equal)
            return k;
    return -1;
}

// format's text with the values put in.
text formatted(const data_item &item, const std::vector<std::int64_t> &values) {
    text out;
    std::size_t next = 0;
    const std::string_view f = item.string;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        const std::size_t end = f.find_first_not_of("-0+ 0123456789", i + 1);
        if (f[end] == '%') {
            out += '%';
            i = end;
            continue;
        }
        char conversion[16] = "%";
        const std::string_view flags = f.substr(i + 1, end - i - 1);
        std::memcpy(conversion + 1, flags.data(), flags.size());
        std::memcpy(conversion + 1 + flags.size(), f[end] == 's' ? "lld" : "ll",
                    f[end] == 's' ? 4 : 3);
        if (f[end] != 's')
            conversion[3 + flags.size()] = f[end];
        char put_text[96];
        std::snprintf(put_text, sizeof put_text, conversion,
                      static_cast<long long>(next < values.size() ? values[next] : 0));
        ++next;
        out += put_text;
        i = end;
    }
    return out;
}

// The trace runs instructions, not bytes: it keeps none, and lets a long
// code run on past the end of memory.
bool assembler::put(std::int64_t at, std::uint8_t byte, const statement &s) {
    if (why == purpose::trace)
        return true;
    at += s.shift;
    if (at < 0 || at > 0xffff)
        return fail(s, "the code runs past $ffff");
    out.memory[static_cast<std::size_t>(at)] = byte;
    out.loaded[static_cast<std::size_t>(at)] = 1;
    return true;
}

// The instruction's bytes, and its entry for the trace.
bool assembler::emit_instruction(statement &s, const ::value &v) {
    const std::int64_t at = s.address;
    const address_mode mode = mode_of(s, v);
    const mnemonic_info &info = info_of(s.mnemonic);
    if (!has_mode(s.mnemonic, mode))
        return fail(s, lacks_mode(info, mode));
    if (s.cross && !s.taken && !reads_across_pages(info.kind, mode))
        return fail(s, cross_only);
    const bool interrupt = s.mnemonic == mnemonic_id::IRQ || s.mnemonic == mnemonic_id::NMI;
    if (!interrupt) {
        std::uint8_t byte = 0;
        encode(s.mnemonic, mode, byte);
        std::int64_t operand = v.number;
        if (mode == address_mode::rel && s.has_operand) {
            operand = v.number - (at + 2);
            if (operand < -128 || operand > 127) {
                char message[80];
                std::snprintf(message, sizeof message,
                              "the branch's target is %lld bytes away, past -128 to 127",
                              static_cast<long long>(operand));
                return fail(s, message);
            }
        }
        if (v.known && (mode == address_mode::izx || mode == address_mode::izy) &&
            (v.number < 0 || v.number > 255))
            return fail(s, zero_page_only);
        const int size = operand_size(mode);
        if ((v.known && !fits(s, operand, size)) || !put(at, byte, s))
            return false;
        for (int b = 0; b < size; ++b)
            if (!put(at + 1 + b, static_cast<std::uint8_t>(operand >> (8 * b)), s))
                return false;
    }
    instruction ins{std::move(s.code),
                    s.line,
                    static_cast<std::uint16_t>(at & 0xffff),
                    s.mnemonic,
                    mode,
                    {},
                    0};
    const char *accesses = accesses_of(info.kind, mode);
    const std::size_t n = std::strlen(accesses);
    std::memcpy(ins.accesses, accesses, n);
    std::memset(ins.accesses + n, 'R', static_cast<std::size_t>(s.taken + s.cross));
    ins.accesses[n + s.taken + s.cross] = '\0';
    ins.access_count = static_cast<int>(n) + s.taken + s.cross;
    out.instructions.push_back(std::move(ins));
    return true;
}

bool assembler::emit() {
    emitting = true;
    for (current = 0; current < statements.size(); ++current) {
        unknown_skipped = false;
        if (!emit_statement(statements[current]) && !unknown_skipped)
            return false;
    }
    return true;
}

// A value in the final pass. A missing anonymous label is an error wherever
// it stands; a run needs every other name too. Where later pieces are left
// out, a value they may give is not looked at.
bool assembler::final_value(const statement &s, const expression &e, ::value &v) {
    undefined.clear();
    if (!value(s, e, v))
        return false;
    // (a "-" label is missing from the pieces before in any case)
    const bool unnamed = !undefined.empty() && undefined[0] == ':';
    const bool backward = !undefined.empty() && undefined[unnamed] == '-';
    if (!v.known && later_left_out && !backward) {
        unknown_skipped = true;
        return false;
    }
    if (!v.known && !undefined.empty() && (all_signs(undefined) || unnamed))
        return fail(s, "no anonymous label \"" + undefined + "\" " +
                           (backward ? "before" : "after") + " this");
    if (!v.known && why == purpose::run)
        return fail(s, "\"" + undefined + "\" is not defined");
    return true;
}

// A data list's bytes: its values in their widths and byte order, its
// strings in their encoding, and what its directive adds.
bool assembler::emit_data(const statement &s) {
    ::value v{false, 0};
    std::vector<std::uint8_t> &bytes = data_bytes;
    bytes.clear();
    const bool kept = why == purpose::run; // the trace keeps no bytes, but their faults
    std::uint8_t xor_with = 0;
    if (s.shape == variant::screen_xor) {
        if (!final_value(s, s.items[0].value, v) || (v.known && !fits(s, v.number, 1)))
            return false;
        xor_with = static_cast<std::uint8_t>(v.number);
    }
    for (std::size_t i = s.shape == variant::screen_xor; i < s.items.size(); ++i) {
        const data_item &item = s.items[i];
        if (item.is_argument)
            continue;
        if (item.is_string || item.is_format) {
            format_values.clear();
            for (std::size_t k = i + 1; k < s.items.size() && s.items[k].is_argument; ++k) {
                if (!final_value(s, s.items[k].value, v))
                    return false;
                format_values.push_back(v.number);
            }
            const text made = item.is_format ? formatted(item, format_values) : text();
            for (const char c : item.is_format ? std::string_view(made) : item.string) {
                unsigned char byte = 0;
                if (!encode_character(s.text_as, s.strict, static_cast<unsigned char>(c), byte))
                    return fail(s, "the encoding has no byte for " + quoted_character(c));
                if (kept)
                    bytes.push_back(byte ^ xor_with);
            }
            continue;
        }
        if (!final_value(s, item.value, v))
            return false;
        if (v.known && !fits(s, v.number, s.width, s.shape == variant::signed_bytes))
            return false;
        for (int b = 0; b < s.width && kept; ++b) {
            const int bits = 8 * (s.shape == variant::big_endian ? s.width - 1 - b : b);
            bytes.push_back(static_cast<std::uint8_t>(v.number >> bits));
        }
    }
    if (s.shape == variant::length_first && s.size - 1 > 255) // its length byte counted
        return fail(s, "a .ptext text is at most 255 bytes");
    if (!kept)
        return true;
    if (s.shape == variant::null_end)
        bytes.push_back(0);
    if (s.shape == variant::shift_last && !bytes.empty())
        bytes.back() |= 0x80;
    if (s.shape == variant::length_first)
        bytes.insert(bytes.begin(), static_cast<std::uint8_t>(bytes.size()));
    return put_all(s.address, bytes, s);
}

bool assembler::emit_statement(statement &s) {
    {
        std::int64_t at = s.address;
        ::value v{false, 0};
        auto valued = [&](const expression &e) { return final_value(s, e, v); };
        switch (s.kind) {
        case statement_kind::instruction:
            if ((s.has_operand && !valued(s.value)) || !emit_instruction(s, v))
                return false;
            break;
        case statement_kind::origin:
            if (!valued(s.value))
                return false;
            if (!v.known)
                return fail(s, "the origin must be known where it stands");
            if (v.number < 0 || v.number > 0xffff)
                return fail(s, "an origin lies in $0000 to $ffff");
            break;
        case statement_kind::constant:
            if (!valued(s.value))
                return false;
            break;
        case statement_kind::bytes:
            if (!emit_data(s))
                return false;
            break;
        case statement_kind::hex:
            if (!put_all(at, s.bytes, s))
                return false;
            break;
        case statement_kind::skip:
            if (!valued(s.items[0].value))
                return false;
            if (!v.known || v.number < 0 || v.number > 65536)
                return fail(s, "!skip needs a count from 0 to 65536, known where it stands");
            break;
        case statement_kind::align: {
            const bool acme = s.shape == variant::acme_align;
            if (!valued(s.items[0].value))
                return false;
            const ::value mask = v;
            v = {true, 0};
            if (acme && !valued(s.items[1].value))
                return false;
            if (!mask.known || !v.known || (!acme && (mask.number < 1 || mask.number > 65536)))
                return fail(s, acme ? "!align needs AND and EQUAL known where it stands"
                                    : ".align needs a size from 1 to 65536, known where it "
                                      "stands");
            const std::int64_t count = alignment(s.shape, at, mask.number, v.number);
            if (count < 0)
                return fail(s, "no address has AND's bits equal to EQUAL");
            const std::size_t fill_at = acme ? 2 : 1;
            v = {true, 0xea}; // ACME fills with NOP; 64tass leaves a gap
            if (s.items.size() > fill_at &&
                (!valued(s.items[fill_at].value) || (v.known && !fits(s, v.number, 1))))
                return false;
            for (std::int64_t i = 0; i < count && (acme || s.items.size() > fill_at); ++i)
                if (!put(at + i, static_cast<std::uint8_t>(v.number), s))
                    return false;
            break;
        }
        case statement_kind::error_message:
        case statement_kind::warning_message: {
            const bool conditional = s.shape == variant::conditional;
            if (conditional && !valued(s.items[0].value))
                return false;
            if (conditional && !v.known)
                return fail(s, "the condition must be known where it stands");
            if (conditional && v.number == 0)
                break;
            text message;
            for (std::size_t i = conditional; i < s.items.size(); ++i) {
                const data_item &item = s.items[i];
                if (!item.is_string && !valued(item.value))
                    return false;
                message += item.is_string ? text(item.string) : v.known ? decimal(v.number) : "?";
            }
            if (s.kind == statement_kind::error_message)
                return fail(s, message);
            warnings.push_back(fault_at(s, "a warning: " + message));
            break;
        }
        case statement_kind::fill: {
            if (!valued(s.items[0].value))
                return false;
            if (!v.known || v.number < 0 || v.number > 65536)
                return fail(s, ".fill needs a count from 0 to 65536, known where it stands");
            const std::int64_t count = v.number;
            v = {true, 0};
            if (s.items.size() > 1 &&
                (!valued(s.items[1].value) || (v.known && !fits(s, v.number, 1))))
                return false;
            if (s.items.size() == 1 && s.shape == variant::gap)
                break;
            for (std::int64_t i = 0; i < count; ++i)
                if (!put(at++, static_cast<std::uint8_t>(v.number), s))
                    return false;
            break;
        }
        case statement_kind::binary: {
            ::value skip{true, 0}, length{true, -1};
            if (!s.items.empty() && s.items[0].value.count != 0) {
                if (!valued(s.items[0].value))
                    return false;
                skip = v;
            }
            if (s.items.size() > 1 && s.items[1].value.count != 0) {
                if (!valued(s.items[1].value))
                    return false;
                length = v;
            }
            const std::int64_t size = static_cast<std::int64_t>(s.bytes.size());
            if (!skip.known || skip.number < 0 || skip.number > size)
                return fail(s, "the file has " + decimal(size) + " bytes to skip from");
            if (length.number == -1)
                length.number = size - skip.number;
            const bool pads = s.shape == variant::acme_order; // with zeros, as ACME does
            if (!length.known || length.number < 0 ||
                length.number > (pads ? 65536 : size - skip.number))
                return fail(s, "the file has " + decimal(size - skip.number) +
                                   " bytes after the skipped ones");
            for (std::int64_t i = 0; i < length.number; ++i) {
                const std::int64_t from = skip.number + i;
                const std::uint8_t byte = from < size ? s.bytes[static_cast<std::size_t>(from)] : 0;
                if (!put(at++, byte, s))
                    return false;
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

bool assembler::settle_sizes() {
    const int most_passes = 16;
    bool settled = false;
    for (pass = 1; pass <= most_passes && !settled; ++pass) {
        if (!size_pass())
            return false;
        // Where the first pass knew every value, a second would find the same.
        settled = (!changed && pass > 1) || (pass == 1 && !saw_unknown && !stepped_any);
    }
    if (!settled)
        return fail(statements[first_change], "the sizes do not settle after 16 passes");
    return true;
}

// Each step stops at the first fault it finds; the fault reported is that
// of the earliest piece, whichever step finds it: the reading stops at a
// piece, the passes over the pieces before it may find an earlier fault, and
// the emitting pass over the pieces before a name defined twice may too.
// Adds by to the count of each name that the values of statements from..to
// name.
void assembler::count_names(std::size_t from, std::size_t to, std::vector<int> &counts,
                            int by) const {
    auto count = [&](const expression &e) {
        for (std::uint32_t i = e.first; i < e.first + e.count; ++i)
            if (terms[i].kind == term_kind::name)
                counts[static_cast<std::size_t>(terms[i].value)] += by;
    };
    for (std::size_t j = from; j < to; ++j) {
        count(statements[j].value);
        for (const data_item &d : statements[j].items)
            count(d.value);
    }
}

// A .proc that no statement outside it refers to is left out, and with it
// what only it referred to.
void assembler::leave_out_unused_procs() {
    if (procs.empty())
        return;
    std::vector<int> named(symbols.size(), 0); // by the statements still in
    count_names(0, statements.size(), named, 1);
    for (bool left_out = true; left_out;) {
        left_out = false;
        for (proc_block &proc : procs) {
            if (proc.from == proc.to)
                continue;
            count_names(proc.from, proc.to, named, -1); // what it names itself counts not
            const bool used = std::any_of(proc.names.begin(), proc.names.end(), [&](int id) {
                return named[static_cast<std::size_t>(id)] > 0;
            });
            if (used) {
                count_names(proc.from, proc.to, named, 1);
                continue;
            }
            for (std::size_t j = proc.from; j < proc.to; ++j) {
                statement none;
                none.line = statements[j].line;
                none.number = statements[j].number;
                none.file = statements[j].file;
                none.anonymous = statements[j].anonymous;
                statements[j] = std::move(none);
            }
            proc.to = proc.from;
            left_out = true;
        }
    }
}

bool assembler::run(std::string_view source) {
    for (const auto &[name, number] : settings.defines) {
        statement defined;
        defined.number = 1;
        set_name(defined, name, 0, number);
    }
    including.push_back(0);
    const bool read_all = read_source(source, from_file, 0);
    leave_out_unused_procs();
    const code_error read_fault = error;
    bool later_fault = !read_all;
    later_left_out = later_fault;
    out.instructions.reserve(instruction_count);
    if (!settle_sizes()) {
        if (later_fault)
            return false; // earlier than the reading's
        later_fault = later_left_out = true;
        statements.resize(current);
        for (symbol &sym : symbols)
            sym.defined_in = 0; // the passes begin anew
        if (!settle_sizes())
            return false;
    }
    const code_error pass_fault = error;
    if (why == purpose::run) {
        out.memory.assign(65536, 0);
        out.loaded.assign(65536, 0);
    }
    if (!emit())
        return false;
    if (later_fault) {
        error = read_all ? pass_fault : read_fault;
        return false;
    }
    for (std::size_t i = 0; i < symbols.size() && why == purpose::run; ++i)
        if (symbol_keys[i].first == 0 && symbols[i].known)
            out.names.emplace(text(symbol_keys[i].second),
                              static_cast<std::uint16_t>(symbols[i].value));
    return true;
}

} // namespace

namespace {

// A value of numbers alone.
struct no_names final : valuer {
    value of_name(const term &) override {
        return {false, 0};
    }
    value of_anonymous(std::string_view) override {
        return {false, 0};
    }
    std::int64_t here() override {
        return 0;
    }
};

} // namespace

bool read_define(std::string_view typed, text &name, std::int64_t &value, text &reason) {
    const std::size_t equals = typed.find('=');
    name = text(typed.substr(0, equals));
    if (equals == std::string_view::npos || !is_name(name) || is_local_name(name)) {
        reason = "is NAME=VALUE";
        return false;
    }
    term_pool pool;
    expression e;
    std::vector<std::string_view> words;
    split_words(typed.substr(equals + 1), words);
    const text written = operand_text(words, 0, words.size());
    if (written.empty()) {
        reason = "is NAME=VALUE";
        return false;
    }
    if (!read_expression(written, pool, e, reason))
        return false;
    const bool named = std::any_of(pool.begin(), pool.end(), [](const term &t) {
        return t.kind == term_kind::name || t.kind == term_kind::anonymous ||
               t.kind == term_kind::here;
    });
    if (named) {
        reason = "takes a value of numbers alone";
        return false;
    }
    no_names none;
    std::vector<operand> stack;
    ::value v{false, 0};
    if (!value_of(e, pool, none, stack, v, reason))
        return false;
    value = v.number;
    return true;
}

bool assemble(std::string_view source, bool from_file, const text &path, const source_settings &how,
              purpose why, program &p, code_error &e, std::vector<code_error> &warnings) {
    p = program{};
    warnings.clear();
    assembler a(from_file, path, how, why, p, e, warnings);
    return a.run(source);
}

bool assemble(std::string_view source, bool from_file, const text &path, purpose why, program &p,
              code_error &e) {
    std::vector<code_error> warnings;
    return assemble(source, from_file, path, source_settings{}, why, p, e, warnings);
}

bool read_file(const char *path, text &contents) {
    const bool from_stdin = std::strcmp(path, "-") == 0;
    std::FILE *f = from_stdin ? stdin : std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    contents.clear();
    char block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
        contents.append(block, got);
    const int reason = errno;
    const bool good = !std::ferror(f);
    if (!from_stdin)
        std::fclose(f);
    errno = reason;
    return good;
}
