// The blocks of a source, read as their pieces come: conditions, loops,
// macros, scopes and code that runs elsewhere than it lies.

#include <cstring>
#include <iterator>

#include "asm/assembly.h"

namespace assembly {

namespace {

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
    {".while",      block_word::tass_while      },
    {".next",       block_word::tass_end_loop   },
    {".endwhile",   block_word::tass_end_loop   },
    {".endfor",     block_word::tass_end_loop   },
    {".endrept",    block_word::tass_end_loop   },
    {".endrepeat",  block_word::tass_end_loop   },
    {".macro",      block_word::tass_macro      },
    {".segment",    block_word::tass_macro      },
    {".endsegment", block_word::tass_end_macro  },
    {".endm",       block_word::tass_end_macro  },
    {".endmacro",   block_word::tass_end_macro  },
    {".block",      block_word::tass_block      },
    {".proc",       block_word::tass_block      },
    {".scope",      block_word::tass_block      },
    {".bend",       block_word::tass_end_block  },
    {".endblock",   block_word::tass_end_block  },
    {".pend",       block_word::tass_end_block  },
    {".endproc",    block_word::tass_end_block  },
    {".endscope",   block_word::tass_end_block  },
    {".section",    block_word::tass_section    },
    {".send",       block_word::tass_end_section},
    {".endsection", block_word::tass_end_section},
    {".logical",    block_word::tass_logical    },
    {".here",       block_word::tass_end_logical},
    {".endlogical", block_word::tass_end_logical},
};

bool opens(block_word k) {
    return k == block_word::acme_open || k == block_word::tass_if || k == block_word::tass_ifdef ||
           k == block_word::tass_ifndef || k == block_word::tass_for ||
           k == block_word::tass_rept || k == block_word::tass_while ||
           k == block_word::tass_macro || k == block_word::tass_block ||
           k == block_word::tass_logical || k == block_word::tass_section;
}

bool closes(block_word k) {
    return k == block_word::acme_close || k == block_word::tass_endif ||
           k == block_word::tass_end_loop || k == block_word::tass_end_macro ||
           k == block_word::tass_end_block || k == block_word::tass_end_logical ||
           k == block_word::tass_end_section;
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

// The text with value put for each mark, the text put not looked at again.
void put_for(text &t, std::string_view mark, std::string_view value) {
    for (std::size_t at = 0; (at = t.find(mark, at)) != text::npos; at += value.size())
        t.replace(at, mark.size(), value);
}

} // namespace

block_word tass_block_word(std::string_view w) {
    if (w.size() < 3 || w.size() >= sizeof block_spelling::word || w[0] != '.')
        return block_word::none;
    const char c = lower_case(w[1]);
    if (std::strchr("iefrnmbpslhw", c) == nullptr || (c == 'b' && lower_case(w[2]) == 'y') ||
        (c == 'w' && lower_case(w[2]) == 'o'))
        return block_word::none; // .byte, .word, .text and their kin, most often
    const auto found = std::find_if(
        std::begin(block_spellings), std::end(block_spellings),
        [&](const block_spelling &b) { return b.word[1] == c && same_word(w, b.word); });
    return found == std::end(block_spellings) ? block_word::none : found->kind;
}

void cut_labels_before_closers(std::vector<piece> &ps) {
    for (std::size_t k = 0; k < ps.size(); ++k) {
        const std::string_view t = ps[k].text;
        const auto [first, second] = first_words(trimmed(t));
        if (second.empty() || second[0] != '.')
            continue; // most pieces: no directive after a first word
        const bool colon = first.back() == ':';
        const std::string_view label = first.substr(0, first.size() - colon);
        if (!closes(tass_block_word(second)) || !is_name(label) || is_mnemonic(label))
            continue;
        const std::size_t closer_at = static_cast<std::size_t>(second.data() - t.data());
        piece closer = ps[k];
        closer.text = t.substr(closer_at);
        closer.column += static_cast<int>(closer_at);
        closer.first_column = false;
        ps[k].text = t.substr(0, static_cast<std::size_t>(first.data() - t.data()) + first.size());
        ps.insert(ps.begin() + static_cast<std::ptrdiff_t>(k) + 1, closer);
        ++k;
    }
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
    if (k == block_word::tass_macro && same_word(w0, ".segment"))
        k = block_word::none; // ca65's .segment "NAME"; 64tass's has its name before it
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
    drop_brace(b);
    return b;
}

// The words of a piece that opens an ACME block, without its "{".
void drop_brace(block_piece &b) {
    if (b.kind == block_word::acme_open)
        split_words(trimmed(b.text.substr(0, b.text.size() - 1)), b.words);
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
            (open.back() == block_word::tass_for || open.back() == block_word::tass_rept ||
             open.back() == block_word::tass_while) &&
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
    s.source = trimmed(pc.text);
    s.column = pc.column + static_cast<int>(s.source.data() - pc.text.data());
    s.number = static_cast<std::uint32_t>(instruction_count + 1);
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
    const int found = symbol_ids.find(key_of(scope, name));
    return found >= 0 && symbols[static_cast<std::size_t>(found)].defined_in == 0;
}

// A name of its own for what follows: a loop's variable, a parameter, a
// name set again.
int assembler::rebind(int in_scope, std::string_view name) {
    const symbol_key key = key_of(in_scope, name);
    const int id = static_cast<int>(symbols.size());
    symbol_ids.set(key, id);
    symbol_keys.push_back(key);
    symbols.emplace_back();
    return id;
}

void assembler::set_name(const statement &at, std::string_view name, int in_scope,
                         const expression &e) {
    statement s = at;
    s.labelled = false;
    s.anonymous = -1;
    constant_statement &c = add(constants, s, statement_kind::constant);
    c.name = name;
    c.value = e;
    s.symbol = rebind(in_scope, name);
    statements.push_back(s);
}

// A name of a number, set as the reading goes (a loop's variable, a
// --define): it needs no statement, as no pass changes it. Set before for
// good, it is set anew in its place, as what was read knows its number.
void assembler::set_name(std::string_view name, int in_scope, std::int64_t n) {
    const int found = symbol_ids.find(key_of(in_scope, name));
    const bool again = found >= 0 && symbols[static_cast<std::size_t>(found)].fixed;
    symbol &sym = symbols[static_cast<std::size_t>(again ? found : rebind(in_scope, name))];
    sym.value = n;
    sym.known = true;
    sym.fixed = true;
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
    case block_word::tass_while:
    case block_word::tass_macro:
    case block_word::tass_logical:
    case block_word::tass_section:
    case block_word::tass_block: {
        const std::size_t end = block_end(ps, i, to, nullptr);
        if (end == to)
            return fail(at, "the block is not closed");
        next = end + 1;
        if (b.kind == block_word::tass_section) {
            if (b.words.size() != 2 || !is_name(b.words[1]))
                return fail(at, ".section takes a name");
            const std::size_t from = statements.size();
            if (!read_pieces(ps, i + 1, end, file))
                return false;
            section_parts.push_back({b.words[1], from, statements.size(), at});
            return true;
        }
        if (b.kind == block_word::tass_macro)
            return define_macro(ps, i + 1, end, file, b, false);
        if (b.kind == block_word::tass_logical)
            return read_logical(ps, i + 1, end, file,
                                b.words.size() > 1 ? joined(b.words, 1, b.words.size()) : "", at);
        if (b.kind == block_word::tass_block)
            return read_tass_block(ps, i, end, file, b);
        return read_tass_loop(ps, i, end, file, b);
    }
    case block_word::acme_close:
        return fail(at, "a \"}\" that closes no block");
    default:
        return fail(at, text(b.words[b.head]) + " without the block it belongs to");
    }
}

// NAME .block, .proc NAME (ca65), .scope [NAME]: NAME is the block's label,
// its labels reached from outside as NAME.label.
bool assembler::read_tass_block(const std::vector<piece> &ps, std::size_t i, std::size_t end,
                                int file, const block_piece &b) {
    const std::string_view name = b.head == 1          ? b.words[0]
                                  : b.words.size() > 1 ? b.words[1]
                                                       : std::string_view();
    const std::size_t first = statements.size();
    if (!name.empty()) {
        statement label = at_piece(ps[i], file);
        label.labelled = true;
        label.symbol = intern(0, name);
        statements.push_back(label);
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
        const std::string_view after = trimmed(ps[next].text);
        if (!after.empty() && after.back() == '{' &&
            same_word(trimmed(after.substr(0, after.size() - 1)), "else")) {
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
        label.labelled = true;
        if (!is_local_name(name))
            scope = ++scope_count;
        label.scope = scope;
        label.symbol = intern(scope, name);
        statements.push_back(label);
        w.erase(w.begin());
    }
    const std::string_view head = w.empty() ? std::string_view("{") : w[0];
    const std::string_view rest = w.size() > 1 ? joined(w, 1, w.size()) : std::string_view();
    if (same_word(head, "!if") || same_word(head, "!ifdef") || same_word(head, "!ifndef")) {
        if (else_to != 0)
            next = else_to + 1;
        return read_acme_if(ps, i, end, file, at, w, rest, else_from, else_to);
    }
    const char *const lone_else = "else follows only !if, !ifdef and !ifndef";
    if (else_to != 0)
        return fail(at_piece(ps[else_from - 1], file), lone_else);
    if (same_word(head, "else"))
        return fail(at, lone_else);
    if (same_word(head, "!for"))
        return read_acme_for(ps, i, end, file, at, rest);
    if (same_word(head, "!while"))
        return read_while(ps, i, end, file, at, rest);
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

// !if COND { } [else { }], !ifdef NAME, !ifndef NAME: w the words of its
// head, rest those after the directive joined, else_from..else_to the else
// block's pieces (none: else_to 0).
bool assembler::read_acme_if(const std::vector<piece> &ps, std::size_t i, std::size_t end, int file,
                             const statement &at, const std::vector<std::string_view> &w,
                             std::string_view rest, std::size_t else_from, std::size_t else_to) {
    const std::string_view head = w[0];
    const bool is_if = same_word(head, "!if");
    std::int64_t holds = 0;
    if (is_if && !known_here(at, rest, holds))
        return false;
    if (!is_if && (w.size() != 2 || !is_name(w[1])))
        return fail(at, text(head) + " takes a name");
    if (!is_if)
        holds = defined_here(w[1]) == same_word(head, "!ifdef");
    if (holds != 0)
        return read_pieces(ps, i + 1, end, file);
    return else_to == 0 || read_pieces(ps, else_from, else_to, file);
}

// !for NAME, START, END { } and the older !for NAME, END { } (from 1).
bool assembler::read_acme_for(const std::vector<piece> &ps, std::size_t i, std::size_t end,
                              int file, const statement &at, std::string_view list) {
    std::vector<std::string_view> items;
    split_list(list, items);
    if (items.size() < 2 || items.size() > 3 || !is_name(items[0]))
        return fail(at, "!for takes NAME, START, END or NAME, END");
    std::int64_t first = 1, last = 0;
    if ((items.size() == 3 && !known_here(at, items[1], first)) ||
        !known_here(at, items.back(), last))
        return false;
    const std::int64_t step = first <= last ? 1 : -1;
    loop_body body;
    for (std::int64_t n = first;; n += step) {
        set_name(items[0], scope, n);
        if (!read_loop_pass(ps, i + 1, end, file, at, body))
            return false;
        if (n == last)
            return true;
    }
}

// ACME's !while COND { }, 64tass's .while COND ... .endwhile.
bool assembler::read_while(const std::vector<piece> &ps, std::size_t i, std::size_t end, int file,
                           const statement &at, std::string_view condition) {
    loop_body body;
    for (;;) {
        std::int64_t holds = 0;
        if (!known_here(at, condition, holds))
            return false;
        if (holds == 0)
            return true;
        if (!read_loop_pass(ps, i + 1, end, file, at, body))
            return false;
    }
}

// Code that runs at an address other than where it lies: ACME's !pseudopc
// ADDR { }, 64tass's .logical ADDR ... .here.
bool assembler::read_logical(const std::vector<piece> &ps, std::size_t from, std::size_t to,
                             int file, std::string_view address, const statement &at) {
    if (address.empty())
        return fail(at, "the code's address is missing");
    statement start = at;
    if (!read_value(address, start, add(logicals, start, statement_kind::logical_start).value))
        return false;
    statements.push_back(start);
    if (!read_pieces(ps, from, to, file))
        return false;
    statement end = at_piece(ps[to], file);
    end.kind = statement_kind::logical_end;
    statements.push_back(end);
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
    loop_body body;
    for (bool go_on = true;;) {
        if (!holds(before, go_on))
            return false;
        if (!go_on)
            return true;
        if (!read_loop_pass(ps, i + 1, end, file, at, body) || !holds(after, go_on))
            return false;
        if (!go_on)
            return true;
    }
}

// One pass of a loop's body, with local and anonymous labels of its own.
bool assembler::read_loop_pass(const std::vector<piece> &ps, std::size_t from, std::size_t to,
                               int file, const statement &at, loop_body &body) {
    if (++loop_passes > most_repeats)
        return fail(at, "the loops make more than 1000000 passes");
    const int outer = scope;
    scope = ++scope_count;
    if (body.known && repeat_body(body)) {
        scope = outer;
        return true;
    }
    loop_body *const outer_recording = recording;
    const bool records = !body.tried && to == from + 1;
    body.tried = true;
    if (records) {
        body.first_piece = &ps[from];
        recording = &body;
    }
    const bool read = read_pieces(ps, from, to, file);
    recording = outer_recording;
    // A list is bytes only where each of its values is made of numbers and
    // names set for good: each pass after values them alike.
    if (records)
        body.known = read && body.read_once && body.first.kind == statement_kind::bytes &&
                     body.first.symbol < 0 && body.first.anonymous < 0;
    scope = outer;
    return read;
}

// A pass of a body of data that the first pass made bytes: its values as
// its names now stand, put as the piece's reading would put them. False,
// with nothing changed, where a value does not fit, or the pass would make
// one statement too many: the reading of the piece tells why.
bool assembler::repeat_body(const loop_body &body) {
    if (statements.size() >= most_statements)
        return false;
    statement s = body.first; // no instruction read since, nor a call begun
    s.scope = scope;
    names values(*this, s);
    const auto [low, high] = range_of(body.width, body.signed_only);
    const std::size_t first_byte = bytes_known.size();
    for (const expression &e : body.values) {
        ::value v{false, 0};
        text reason;
        if (!value_of(e, body.terms, values, stack, v, reason) || !v.known || v.number < low ||
            v.number > high) {
            bytes_known.resize(first_byte);
            return false;
        }
        put_value(bytes_known, v.number, body.width, body.big_endian);
    }
    make_bytes(s, first_byte);
    if (!adds_to_last(s))
        statements.push_back(s);
    return true;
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
                making = name;
                making += '.';
                making += symbol_keys[id].second;
                const symbol_key label{0, keep(making)};
                const auto [before, added] = symbol_ids.add(label, static_cast<int>(id));
                if (!added) { // named before the block: those names are the label
                    for (term &t : terms)
                        if (t.kind == term_kind::name && t.value == before)
                            t.value = static_cast<std::int64_t>(id);
                    symbol_ids.set(label, static_cast<int>(id));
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

// 64tass's .for, .rept COUNT and .while CONDITION; ca65's .repeat COUNT[,
// VAR], the variable from 0.
bool assembler::read_tass_loop(const std::vector<piece> &ps, std::size_t i, std::size_t end,
                               int file, const block_piece &b) {
    const statement at = at_piece(ps[i], file);
    const std::vector<std::string_view> &w = b.words;
    const std::string_view rest = w.size() > 1 ? joined(w, 1, w.size()) : std::string_view();
    if (b.kind == block_word::tass_while)
        return read_while(ps, i, end, file, at, rest);
    std::vector<std::string_view> items;
    split_list(rest, items);
    if (b.kind == block_word::tass_rept) {
        std::int64_t count = 0;
        if (items.size() > 2 || (items.size() == 2 && !is_name(items[1])))
            return fail(at, text(w[0]) + " takes COUNT[, NAME]");
        if (!known_here(at, items[0], count))
            return false;
        loop_body body;
        for (std::int64_t n = 0; n < count; ++n) {
            if (items.size() == 2)
                set_name(items[1], scope, n);
            if (!read_loop_pass(ps, i + 1, end, file, at, body))
                return false;
        }
        return true;
    }
    return read_tass_for(ps, i, end, file, at, items);
}

// 64tass's .for VAR = START, CONDITION, VAR += STEP (or VAR = VALUE):
// items the three.
bool assembler::read_tass_for(const std::vector<piece> &ps, std::size_t i, std::size_t end,
                              int file, const statement &at,
                              const std::vector<std::string_view> &items) {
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
    loop_body body;
    for (;;) {
        set_name(name, scope, n);
        std::int64_t holds = 0, by = 0;
        if (!known_here(at, items[1], holds))
            return false;
        if (holds == 0)
            return true;
        if (!read_loop_pass(ps, i + 1, end, file, at, body) ||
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
    macro m{w[name_at], acme, !acme && b.head == 0,
            {},         &ps,  from,
            to,         file, acme || b.head >= w.size() || !same_word(w[b.head], ".segment")};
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
    // ACME tells macros of one name apart by their parameters' count.
    const macro *same = find_macro(m.name);
    if (same != nullptr && (!acme || find_macro(m.name, m.parameters.size()) != nullptr))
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

// A macro's call: ACME's +NAME VALUES binds its parameters to the values
// (a "~" parameter to the name given); 64tass's #NAME or .NAME puts the
// texts given for \1 to \9 and \PARAMETER, ca65's NAME for its parameters.
// Each call has local labels of its own, and 64tass's and ca65's macros
// their labels too.
bool assembler::call_macro(const piece &pc, int file, const block_piece &b) {
    if (b.head == 1) { // the label before the call, as a piece of its own
        const std::string_view label = b.words[0];
        const bool plain = all_signs(label) || label.back() == ':';
        making = label;
        if (!plain)
            making += ':';
        const std::string_view alone = keep(making);
        split_words(alone, piece_words);
        if (!read_one({alone, pc.line, pc.column, pc.first_column}, alone, file))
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
    if (const macro *counted = find_macro(name, values.size()); m->acme && counted != nullptr)
        m = counted;
    // 64tass's \1 to \9 take values past the named parameters.
    if (m->acme ? values.size() != m->parameters.size() : values.size() < m->parameters.size())
        return fail(at, "the macro \"" + text(name) + "\" takes " +
                            decimal(static_cast<std::int64_t>(m->parameters.size())) +
                            " values, not " + decimal(static_cast<std::int64_t>(values.size())));
    const int outer = scope, outer_call = call;
    if (m->scoped)
        scope = ++scope_count;
    ++macro_depth;
    const bool read =
        m->acme ? call_acme_macro(at, *m, values, outer) : call_tass_macro(at, *m, values);
    --macro_depth;
    scope = outer;
    call = outer_call;
    return read;
}

// ACME's +NAME VALUES: each parameter a name of the call's own for its
// value, a "~" parameter the name given; the names as they were once the
// call is read.
bool assembler::call_acme_macro(const statement &at, const macro &m,
                                std::vector<std::string_view> &values, int outer) {
    std::vector<std::pair<symbol_key, int>> kept;
    bool read = true;
    for (std::size_t k = 0; k < values.size() && read; ++k) {
        const std::string_view p = m.parameters[k];
        const bool reference = p[0] == '~';
        const symbol_key key = key_of(scope, reference ? p.substr(1) : p);
        kept.push_back({key, symbol_ids.find(key)});
        if (reference) {
            if (!values[k].empty() && values[k][0] == '~')
                values[k].remove_prefix(1);
            read = is_name(values[k]) || fail(at, "a \"~\" parameter takes a name");
            if (read)
                symbol_ids.set(key, intern(outer, values[k]));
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
    read = read && read_pieces(*m.pieces, m.from, m.to, m.file);
    for (auto k = kept.rbegin(); k != kept.rend(); ++k)
        symbol_ids.set(k->first, k->second); // -1: the name had none
    return read;
}

namespace {

// A piece of a 64tass or ca65 macro's body with the values put in: for \1
// to \9 and \PARAMETER, and in ca65's for the parameters' names themselves.
text put_values(std::string_view piece_text, bool bare,
                const std::vector<std::string_view> &parameters,
                const std::vector<std::string_view> &values) {
    text t(piece_text);
    for (std::size_t k = values.size(); k-- > 0;)
        put_for(t, "\\" + decimal(static_cast<std::int64_t>(k + 1)), values[k]);
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        put_for(t, "\\" + text(parameters[k]), values[k]);
        for (std::size_t from = 0; bare && (from = t.find(parameters[k], from)) != text::npos;) {
            const std::size_t after = from + parameters[k].size();
            const bool whole = (from == 0 || !continues_name(t[from - 1])) &&
                               (after == t.size() || !continues_name(t[after]));
            if (whole)
                t.replace(from, parameters[k].size(), values[k]);
            from += whole ? values[k].size() : 1;
        }
    }
    return t;
}

} // namespace

// 64tass's #NAME or .NAME VALUES, ca65's NAME VALUES: the body's text with
// the values put in, read with its labels the call's own.
bool assembler::call_tass_macro(const statement &at, const macro &m,
                                const std::vector<std::string_view> &values) {
    std::vector<piece> body;
    for (std::size_t j = m.from; j < m.to; ++j) {
        const piece &p = (*m.pieces)[j];
        text t = put_values(p.text, m.bare, m.parameters, values);
        expanded_bytes += static_cast<std::int64_t>(t.size());
        if (expanded_bytes > most_expanded)
            return fail(at, "the macros' texts grow past 16 MiB");
        file_texts.push_back(std::move(t));
        body.push_back({file_texts.back(), p.line, p.column, p.first_column});
    }
    piece_lists.push_back(std::move(body));
    const std::vector<piece> &ps = piece_lists.back();
    own_names.push_back(labels_of(ps, 0, ps.size()));
    const int outer_own = own_scope;
    own_scope = scope;
    call = ++call_count;
    const bool read = read_pieces(ps, 0, ps.size(), m.file);
    own_names.pop_back();
    own_scope = outer_own;
    return read;
}

const assembler::macro *assembler::find_macro(std::string_view name) const {
    const auto m = std::find_if(macros.begin(), macros.end(),
                                [name](const macro &each) { return each.name == name; });
    return m == macros.end() ? nullptr : &*m;
}

const assembler::macro *assembler::find_macro(std::string_view name, std::size_t count) const {
    const auto m = std::find_if(macros.begin(), macros.end(), [&](const macro &each) {
        return each.name == name && each.parameters.size() == count;
    });
    return m == macros.end() ? nullptr : &*m;
}

block_word assembler::kind_of(const piece &pc) {
    const std::string_view t = trimmed(pc.text);
    if (t.empty())
        return block_word::none;
    split_words(t, scan_words);
    std::size_t head = 0;
    return classify_words(t, scan_words, pc.first_column, head);
}

} // namespace assembly
