// One assembly as it goes: the statements read so far, the names, the blocks
// open, and the passes' state, shared by the units that read a source's
// pieces, its blocks, its instructions and data, and that run its passes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "text.h"

#include "asm/assembler.h"
#include "asm/directives.h"
#include "asm/expression.h"
#include "asm/source.h"
#include "asm/statement.h"
#include "asm/symbol_table.h"
#include "cpu/program.h"

namespace assembly {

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
    int defined_in = 0; // the pass that last defined it
    bool known = false;
    bool fixed = false;  // set by the reading for good: defining it again is a fault
    bool by_set = false; // a name set again (!set, .var) from here on
};

// What a piece is to the block reader.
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
    tass_while,
    tass_end_loop,
    tass_macro,
    tass_end_macro,
    tass_block,
    tass_end_block,
    tass_logical,
    tass_end_logical,
    tass_section,
    tass_end_section,
};

// A piece as the block reader sees it: its kind, its words (an ACME
// block's without the "{"), and where its directive stands among them (1
// where a name stands before it).
struct block_piece {
    block_word kind = block_word::none;
    std::vector<std::string_view> words;
    std::size_t head = 0;
    std::string_view text;
};

block_word tass_block_word(std::string_view w);

// 64tass's label on the line that closes a block ("fin .endm", "x .bend"):
// cut into a piece of its own before the closing one, so that the block's
// body ends with it.
void cut_labels_before_closers(std::vector<piece> &ps);
void drop_brace(block_piece &b);

// The values of width bytes: from the least signed one to the largest
// unsigned one or, signed only, the largest signed one.
struct value_range {
    std::int64_t low, high;
};
value_range range_of(int width, bool signed_only);
// A value's width bytes, low byte first or high byte first, put after bytes.
void put_value(std::vector<std::uint8_t> &bytes, std::int64_t v, int width, bool big_endian);

// The text of a piece without the blanks around it.
std::string_view trimmed(std::string_view t);
// A word of "-" or "+" alone: an anonymous label.
bool all_signs(std::string_view w);
bool is_mnemonic(std::string_view w);
text decimal(std::int64_t n);

// The folder a file's includes and .binary paths are found from: the
// file's own ("" for the working folder); a path as found from a folder.
text folder_of(const text &path);
text found_from(const text &folder, std::string_view path);
// The file a path names, for telling when an include comes round to a file
// being read: "" where it has none.
text file_identity(const text &path);

// The bytes before the next address that .align (a multiple of size) or
// !align (where the address's AND bits are EQUAL) asks for; -1 where none
// within 64 KiB is.
std::int64_t alignment(variant form, std::int64_t at, std::int64_t size_or_and, std::int64_t equal);
// format's text with the values put in.
text formatted(const data_item &item, const std::vector<std::int64_t> &values);

class assembler {
  public:
    assembler(bool in_file, const text &path, const source_settings &how, purpose for_what,
              program &p, code_error &e, std::vector<code_error> &w);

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

    // The statements, and the records of their kinds.
    std::vector<statement> statements;
    std::vector<instruction_statement> instructions;
    std::vector<constant_statement> constants;
    std::vector<origin_statement> origins;
    std::vector<logical_statement> logicals;
    std::vector<data_statement> data;
    std::vector<bytes_statement> byte_lists;
    std::vector<binary_statement> binaries;
    // A new record of a kind for the statement, which it then names.
    template <typename record>
    record &add(std::vector<record> &kind, statement &s, statement_kind k) {
        s.kind = k;
        s.detail = static_cast<std::uint32_t>(kind.size());
        return kind.emplace_back();
    }
    template <typename record>
    const record &of(const std::vector<record> &kind, const statement &s) const {
        return kind[s.detail];
    }
    template <typename record> record &of(std::vector<record> &kind, const statement &s) {
        return kind[s.detail];
    }
    // The bytes of every bytes_statement, one after the other.
    std::vector<std::uint8_t> bytes_known;
    void make_bytes(statement &s, std::size_t first_byte);
    void as_bytes(statement &s);
    bool adds_to_last(const statement &s);
    // The items of every data list, one list after the other.
    std::vector<data_item> data_items;
    const data_item &item_of(const data_statement &ds, std::size_t i) const {
        return data_items[ds.first + i];
    }
    void add_item(data_statement &ds, const data_item &i) {
        data_items.push_back(i);
        ++ds.count;
    }
    // Calls f with each expression the statement holds.
    template <typename F> void each_expression(const statement &s, F f) const;

    // Texts made as the reading goes that statements and names point into
    // (operands joined from their words, strings with their doubled quotes
    // made one): kept one after the other in blocks that stay put.
    std::deque<std::vector<char>> kept_texts;
    std::string_view keep(std::string_view t);
    text making; // the text being made, to be kept
    // The words from..to joined, as a text that stays put: the word itself
    // where there is one, which stands in the source.
    std::string_view joined(const std::vector<std::string_view> &w, std::size_t from,
                            std::size_t to);
    term_pool terms;                           // of every expression
    std::vector<operand> stack;                // on which an expression is valued
    std::vector<std::string_view> piece_words; // of the piece being read
    std::vector<std::string_view> list_items;  // of its list
    std::vector<anonymous_label> anonymous_labels;
    // Every name, local ones with the stretch they belong to, numbered in
    // the order first seen.
    symbol_table symbol_ids;
    std::vector<symbol_key> symbol_keys;
    std::vector<symbol> symbols;
    symbol_key key_of(int in_scope, std::string_view name) const;
    int intern(int in_scope, std::string_view name);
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

    bool fail(const statement &s, const text &reason);
    code_error fault_at(const statement &s, const text &reason);
    // The piece's words one blank apart, with or without the label; made
    // only where they are shown.
    text words_of(const statement &s, bool with_label);
    std::vector<std::string_view> shown_words;

    // Reading: the pieces of a text into statements.
    bool read_source(std::string_view source, bool in_file, int file);
    void forget_reading();
    bool read_pieces(const std::vector<piece> &ps, std::size_t from, std::size_t to, int file);
    bool read_one(const piece &pc, std::string_view t, int file);
    bool read_include(const statement &at, std::string_view name);
    bool read_feature(std::string_view list, statement &s);
    // 64tass's list of a range in a data item: the item once for each of its
    // members, the member in the range's place ("sin(range(4) * 0.1)").
    bool expand_range(std::string_view item, const statement &s,
                      std::vector<std::string_view> &members);
    std::vector<std::string_view> range_items;
    // 64tass's "@b", "@w" and "@l" glued to an operand ("lda @wlabel"),
    // read as such; a ca65 source's local name where the source has labels
    // that start with "@", read again as one once the whole source is read.
    struct glued_size {
        std::size_t statement;
        std::string_view operand;
    };
    std::vector<glued_size> glued_sizes;
    bool at_labels = false;
    bool read_glued_names();
    // 64tass's .section NAME ... .send: the statements its parts made, and
    // where each .dsection NAME places them, as statements' numbers; the
    // parts moved there once the whole source is read.
    struct section_part {
        std::string_view name;
        std::size_t from, to;
        statement at; // where it is told
    };
    std::vector<section_part> section_parts;
    std::vector<std::pair<std::string_view, std::size_t>> section_places;
    bool place_sections();
    // ca65's segments: each stretch of statements and the segment it is in,
    // laid out once the whole source is read as ld65 -t c64 lays them out.
    std::vector<section_part> segment_parts;
    std::string_view segment_now; // "": no .segment read yet
    std::size_t segment_from = 0; // where the stretch of segment_now began
    statement segment_at;         // the .segment that began it
    bool switch_segment(const statement &s, std::string_view name);
    bool place_segments();
    // Statements made from a text of busgraf's own, at the end of those read:
    // where they start.
    std::size_t read_made(std::string_view source);
    // Names used before the first !set of them, each with the last !set's
    // number, whose value ACME's passes give them.
    std::vector<std::pair<int, int>> set_before_use;
    // The file that an include or a file's bytes in the file of at name:
    // found from that file's folder, else, as ACME finds it from the folder
    // it runs in, from the source's folder, else from the working folder.
    text path_of(const statement &at, std::string_view name) const;
    bool read_piece(const piece &pc, std::string_view t, std::size_t index, statement &s,
                    std::string_view &include);
    bool read_statement(const std::vector<std::string_view> &w, std::size_t first, statement &s,
                        const directive *d, std::string_view &include);
    bool read_assignment(const std::vector<std::string_view> &w, std::size_t first, statement &s,
                         const text &rest);
    bool read_variable(const std::vector<std::string_view> &w, statement &s);
    bool read_value(std::string_view source, const statement &s, expression &e);
    void fold_fixed(const statement &s, expression &e);
    // The names of texts (path = "music.sid"), for the paths of includes.
    std::vector<std::pair<std::string_view, std::string_view>> string_names;
    const std::string_view *string_named(std::string_view name) const;
    // The text inside a string's quotes, a quote doubled inside it taken
    // once, as 64tass has it.
    std::string_view unquoted(std::string_view string);

    // Blocks: conditions, loops, macros and scopes, read as the pieces come.
    block_piece classify(const piece &pc) const;
    block_word classify_words(std::string_view t, const std::vector<std::string_view> &w,
                              bool first_column, std::size_t &head) const;
    std::size_t block_end(const std::vector<piece> &ps, std::size_t i, std::size_t to,
                          std::vector<std::size_t> *parts);
    // A piece's kind alone, its words split into scan_words.
    block_word kind_of(const piece &pc);
    std::vector<std::string_view> scan_words;
    statement at_piece(const piece &pc, int file) const;
    bool read_block(const std::vector<piece> &ps, std::size_t i, std::size_t to, int file,
                    const block_piece &b, std::size_t &next);
    bool read_tass_block(const std::vector<piece> &ps, std::size_t i, std::size_t end, int file,
                         const block_piece &b);
    bool read_acme_block(const std::vector<piece> &ps, std::size_t i, std::size_t to, int file,
                         const block_piece &b, std::size_t &next);
    bool read_acme_if(const std::vector<piece> &ps, std::size_t i, std::size_t end, int file,
                      const statement &at, const std::vector<std::string_view> &w,
                      std::string_view rest, std::size_t else_from, std::size_t else_to);
    bool read_acme_for(const std::vector<piece> &ps, std::size_t i, std::size_t end, int file,
                       const statement &at, std::string_view list);
    bool read_while(const std::vector<piece> &ps, std::size_t i, std::size_t end, int file,
                    const statement &at, std::string_view condition);
    bool read_tass_if(const std::vector<piece> &ps, std::size_t i, std::size_t to, int file,
                      const block_piece &b, std::size_t &next);
    bool read_tass_loop(const std::vector<piece> &ps, std::size_t i, std::size_t end, int file,
                        const block_piece &b);
    bool read_tass_for(const std::vector<piece> &ps, std::size_t i, std::size_t end, int file,
                       const statement &at, const std::vector<std::string_view> &items);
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
    // A loop's body as its passes are read. Where it is one piece of data
    // whose values the names set for good alone give (the loops'
    // variables), and which the first pass made bytes, each pass after it
    // values the expressions the first pass read, not reading the piece
    // again: what the piece makes is what its reading would make.
    struct loop_body {
        const piece *first_piece = nullptr; // the piece, where the body is one
        bool tried = false;                 // a pass has been read
        bool read_once = false;             // the pass read the piece as a data list
        bool known = false;                 // the passes after value the values below
        statement first;                    // the piece's statement, before it became bytes
        int width = 1;
        bool big_endian = false, signed_only = false;
        std::vector<expression> values; // as read, their names not yet numbers
        term_pool terms;                // theirs
    };
    loop_body *recording = nullptr; // the body whose first pass is being read
    loop_body *capturing = nullptr; // the body whose piece is being read
    bool read_loop_pass(const std::vector<piece> &ps, std::size_t from, std::size_t to, int file,
                        const statement &at, loop_body &body);
    void capture(loop_body &body, const statement &s) const;
    void capture(const expression &e);
    bool repeat_body(const loop_body &body);
    bool read_logical(const std::vector<piece> &ps, std::size_t from, std::size_t to, int file,
                      std::string_view address, const statement &at);
    bool read_acme_do(const std::vector<piece> &ps, std::size_t i, std::size_t end, std::size_t to,
                      int file, const block_piece &b, std::size_t &next);
    bool define_macro(const std::vector<piece> &ps, std::size_t from, std::size_t to, int file,
                      const block_piece &b, bool acme);
    bool call_macro(const piece &pc, int file, const block_piece &b);
    struct macro;
    bool call_acme_macro(const statement &at, const macro &m, std::vector<std::string_view> &values,
                         int outer);
    bool call_tass_macro(const statement &at, const macro &m,
                         const std::vector<std::string_view> &values);
    bool known_here(const statement &at, std::string_view source, std::int64_t &n);
    bool defined_here(std::string_view name);
    void step_reading();
    int rebind(int in_scope, std::string_view name);
    void set_name(std::string_view name, int in_scope, std::int64_t n);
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
        bool scoped = true; // a 64tass .segment's names are those around its call
    };
    std::vector<macro> macros;
    const macro *find_macro(std::string_view name) const;
    // The macro of the name with count parameters, as ACME tells them apart.
    const macro *find_macro(std::string_view name, std::size_t count) const;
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
    // Where code stands before the source gives an origin.
    static constexpr std::int64_t default_origin = 0xc000;
    std::int64_t read_address = default_origin;
    // The code's runs elsewhere than it lies, open in this pass: where each
    // lies and runs from; and in the last, their sum, where the bytes lie
    // less where the code runs.
    std::vector<std::pair<std::int64_t, std::int64_t>> runs_elsewhere;
    std::int64_t shift = 0;
    bool stepped_any = false;
    int scope = 0, scope_count = 0;             // the stretch of local names the reading is in
    int call = 0, call_count = 0;               // the macro's call the reading is in, 0 outside
    std::deque<std::vector<piece>> piece_lists; // of every text read, which stay put

    // Instructions and data: a statement's words read into its record.
    bool read_instruction(const std::vector<std::string_view> &w, std::size_t first, statement &s,
                          mnemonic_id m, std::uint8_t forced);
    bool read_operand(std::string_view op, const statement &s, instruction_statement &ins);
    bool read_data(std::string_view list, const directive &d, statement &s, data_statement &ds);
    bool read_binary(std::string_view list, const directive &d, statement &s);
    bool read_format(std::string_view inside, const statement &s, data_statement &ds);
    bool read_hex(std::string_view list, statement &s);
    bool read_encoding(std::string_view list, const statement &s);
    // The strings' encodings as the reading stands: 64tass's and ACME's !text.
    encoding tass_text = encoding::raw, acme_text = encoding::raw;

    // The passes: sizes until they settle, then the bytes.
    bool size_pass();
    bool size_step(statement &s, std::int64_t &address);
    void step_logical(const statement &s, std::int64_t &address);
    void step_shift(const statement &s);
    bool define_names(const statement &s, std::int64_t address);
    bool settle_sizes();
    void note_change();
    std::int64_t size_of(const statement &s);
    std::int64_t size_of_instruction(const statement &s);
    std::int64_t size_of_data(const statement &s);
    std::int64_t size_of_count(const statement &s);
    std::int64_t size_of_align(const statement &s);
    std::int64_t size_of_binary(const statement &s);
    bool emit();
    bool emit_statement(const statement &s);
    bool final_value(const statement &s, const expression &e, ::value &v);
    bool emit_instruction(const statement &s);
    bool emit_origin(const statement &s);
    bool emit_data(const statement &s);
    bool emit_skip(const statement &s);
    bool emit_fill(const statement &s);
    bool emit_align(const statement &s);
    bool put_fill(const statement &s, std::size_t k, std::int64_t count, int fill);
    bool emit_message(const statement &s);
    bool emit_binary(const statement &s);
    bool emit_import(const statement &s);
    bool value(const statement &s, const expression &e, ::value &v);
    void define(int id, std::int64_t v, bool known);
    address_mode mode_of(const instruction_statement &ins, const ::value &v) const;
    bool put(std::int64_t at, std::uint8_t byte, const statement &s);
    bool put_all(std::int64_t at, const std::uint8_t *bytes, std::size_t n, const statement &s);
    // Whether the value fits width bytes, signed or not; if not, the fault.
    bool fits(const statement &s, std::int64_t v, int width, bool signed_only = false);
    std::vector<std::uint8_t> data_bytes;    // of the data list being emitted
    std::vector<std::int64_t> format_values; // of the format(...) being made
    bool format_values_of(const statement &s, const data_statement &ds, std::size_t i, bool final);

    friend struct names;
};

// The names of the source as one pass values them.
struct names final : valuer {
    assembler &a;
    const statement &s;
    explicit names(assembler &owner, const statement &st) : a(owner), s(st) {}
    value of_name(const term &name) override;
    value of_anonymous(const term &signs) override;
    std::int64_t here() override;
    bool rounds_down() const override {
        return s.rounds_down;
    }
};

template <typename F> void assembler::each_expression(const statement &s, F f) const {
    switch (s.kind) {
    case statement_kind::instruction:
        f(of(instructions, s).value);
        break;
    case statement_kind::constant:
        f(of(constants, s).value);
        break;
    case statement_kind::origin:
        f(of(origins, s).value);
        break;
    case statement_kind::logical_start:
        f(of(logicals, s).value);
        break;
    case statement_kind::binary:
        f(of(binaries, s).skip);
        f(of(binaries, s).length);
        break;
    case statement_kind::data:
    case statement_kind::fill:
    case statement_kind::skip:
    case statement_kind::align:
    case statement_kind::error_message:
    case statement_kind::warning_message:
        for (std::uint32_t i = 0; i < of(data, s).count; ++i)
            f(item_of(of(data, s), i).value);
        break;
    default:
        break;
    }
}

} // namespace assembly
