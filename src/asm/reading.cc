// The pieces of a source read into statements: labels, names set, the
// directive or instruction each holds, includes read in their place.

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "asm/assembly.h"

namespace assembly {

namespace {

const int deepest_include = 64;

// "irq" and "nmi" (m) before an instruction or directive: a label of that
// name, as the trace's interrupt entries take no operand.
// Alone in the first column of a file, they are a label too.
bool names_interrupt(mnemonic_id m, const std::vector<std::string_view> &w, bool first_column) {
    if (!is_interrupt_entry(m))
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

// Room in a list for n more, growing it as push_back would: an include's
// pieces do not make the lists grow by their own count alone.
template <typename T> void make_room(std::vector<T> &list, std::size_t n) {
    if (list.capacity() - list.size() < n)
        list.reserve(std::max(list.size() + n, 2 * list.capacity()));
}

} // namespace

bool is_mnemonic(std::string_view w) {
    mnemonic_id m;
    return find_mnemonic(w, m);
}

bool all_signs(std::string_view w) {
    return !w.empty() && (w[0] == '-' || w[0] == '+') &&
           std::all_of(w.begin(), w.end(), [&w](char c) { return c == w[0]; });
}

std::string_view trimmed(std::string_view t) {
    while (!t.empty() && is_blank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && is_blank(t.back()))
        t.remove_suffix(1);
    return t;
}

text found_from(const text &folder, std::string_view path) {
    if (folder.empty() || (!path.empty() && path[0] == '/'))
        return text(path);
    return folder + (folder.back() == '/' ? "" : "/") + text(path);
}

// The pieces of a file's text read into statements, each include's file in
// its place. False at the first fault.
bool assembler::read_source(std::string_view source, bool in_file, int file) {
    if (in_file && source.compare(0, 3, "\xef\xbb\xbf") == 0)
        source.remove_prefix(3); // the byte-order mark some editors put first in a file
    if (declares_c_comments(source))
        source = keep(blank_c_comments(source));
    piece_lists.push_back(split_pieces(source, in_file));
    cut_labels_before_closers(piece_lists.back());
    const std::vector<piece> &pieces = piece_lists.back();
    // Room for what the pieces make, as a rule (loops' passes make more
    // statements than their pieces): room not used costs no page, and what
    // fits is not copied as it grows.
    make_room(statements, 2 * pieces.size());
    make_room(terms, 4 * pieces.size());
    make_room(instructions, pieces.size());
    make_room(symbols, pieces.size());
    make_room(symbol_keys, pieces.size());
    make_room(data_items, pieces.size());
    symbol_ids.reserve(pieces.size() / 4);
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
        block_piece b{k, piece_words, head, t}; // its own words, as the block is read
        drop_brace(b);
        std::size_t next = i + 1;
        if (!read_block(ps, i, to, file, b, next))
            return false;
        i = next;
    }
    return true;
}

// A piece that is no block, its words split.
bool assembler::read_one(const piece &pc, std::string_view t, int file) {
    statement s;
    s.file = file;
    std::string_view include;
    loop_body *const body =
        recording != nullptr && recording->first_piece == &pc ? recording : nullptr;
    capturing = body;
    const bool read = read_piece(pc, t, statements.size(), s, include);
    capturing = nullptr;
    if (!read)
        return false;
    if (body != nullptr)
        capture(*body, s);
    if (statements.size() >= most_statements)
        return fail(s, "the source makes more than 1000000 statements");
    instruction_count += s.kind == statement_kind::instruction;
    if (s.anonymous >= 0) {
        const anonymous_label &l = anonymous_labels.back();
        (l.sign == '-' ? long_minus : long_plus) |= l.count > 1;
    }
    as_bytes(s);
    if (body != nullptr)
        body->first = s;
    if (adds_to_last(s))
        return true;
    statements.push_back(s);
    return s.kind != statement_kind::include || read_include(s, include);
}

// The statement of a loop's body, read as a piece, before it becomes bytes.
void assembler::capture(loop_body &body, const statement &s) const {
    body.read_once = s.kind == statement_kind::data;
    if (!body.read_once)
        return;
    const data_statement &ds = of(data, s);
    body.width = ds.width;
    body.big_endian = ds.shape == variant::big_endian;
    body.signed_only = ds.shape == variant::signed_bytes;
}

// A value of a loop's body, read as a piece, as it is read: its names not
// yet numbers.
void assembler::capture(const expression &e) {
    loop_body &body = *capturing;
    expression kept = e;
    kept.first = static_cast<std::uint32_t>(body.terms.size());
    body.terms.insert(body.terms.end(), terms.begin() + e.first, terms.begin() + e.first + e.count);
    body.values.push_back(kept);
}

text assembler::path_of(const statement &at, std::string_view name) const {
    text in_folder = found_from(files[static_cast<std::size_t>(at.file)].folder, name);
    if (at.file == 0 || access(in_folder.c_str(), F_OK) == 0)
        return in_folder;
    // ACME finds a path from the folder it runs in: the source's, as a rule.
    for (const text &other : {found_from(files[0].folder, name), text(name)})
        if (access(other.c_str(), F_OK) == 0)
            return other;
    return in_folder;
}

// The file an include names, read in its place.
bool assembler::read_include(const statement &at, std::string_view name) {
    const text path = path_of(at, name);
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
    // The names of the statement's stretch of local names.
    struct scope_names final : namer {
        assembler &a;
        int scope;
        scope_names(assembler &owner, int in_scope) : a(owner), scope(in_scope) {}
        std::int64_t number_of(std::string_view name) override {
            return a.intern(scope, name);
        }
    } names(*this, s.scope);
    text reason;
    if (!read_expression(source, terms, e, reason, names))
        return fail(s, reason);
    if (capturing != nullptr)
        capture(e);
    fold_fixed(s, e);
    return true;
}

// A name set for good (a loop's variable, a --define) is its number from
// where it is read: no pass looks it up, and the loop may set it anew for
// its next pass. An expression of numbers alone is then worked out, so that
// each pass values one number.
void assembler::fold_fixed(const statement &s, expression &e) {
    bool numbers = true;
    for (std::uint32_t i = e.first; i < e.first + e.count; ++i) {
        term &t = terms[i];
        if (t.kind == term_kind::name && symbols[static_cast<std::size_t>(t.value)].fixed)
            t = {term_kind::number, 0, symbols[static_cast<std::size_t>(t.value)].value};
        numbers = numbers && t.kind != term_kind::name && t.kind != term_kind::here &&
                  t.kind != term_kind::anonymous && t.kind != term_kind::unnamed;
    }
    if (!numbers || e.count < 2)
        return;
    names values(*this, s);
    ::value v{false, 0};
    text reason;
    if (!value_of(e, terms, values, stack, v, reason) || !v.known || v.real)
        return; // its fault is told where the passes find it; a fraction's, where it is put
    terms.resize(e.first);
    terms.push_back({term_kind::number, 0, v.number});
    e.count = 1;
}

const std::string_view *assembler::string_named(std::string_view name) const {
    const auto k = std::find_if(string_names.rbegin(), string_names.rend(),
                                [name](const auto &each) { return each.first == name; });
    return k == string_names.rend() ? nullptr : &k->second;
}

std::string_view assembler::unquoted(std::string_view string) {
    const std::string_view inside = string.substr(1, string.size() - 2);
    const char quote[] = {string[0], string[0], '\0'};
    if (inside.find(quote) == std::string_view::npos)
        return inside;
    text once;
    for (std::size_t i = 0; i < inside.size(); i += inside.compare(i, 2, quote) == 0 ? 2 : 1)
        once += inside[i];
    return keep(once);
}

// A piece that is no block: t its text without the blanks around it, its
// words split into piece_words. An include's path, inside its quotes, is
// left in include.
bool assembler::read_piece(const piece &pc, std::string_view t, std::size_t index, statement &s,
                           std::string_view &include) {
    std::vector<std::string_view> &w = piece_words;
    s.call = call;
    s.line = pc.line;
    s.column = pc.column + static_cast<int>(t.data() - pc.text.data());
    s.number = static_cast<std::uint32_t>(instruction_count + 1);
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
        s.label_part = static_cast<std::uint32_t>(colon + 1);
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
    } else if (w0[0] == '.' && d0 == nullptr && is_name(w0) && !(w.size() > 1 && w[1][0] == '=')) {
        label = w0; // ACME's local label; ".x = 5" sets a local name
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
        at_labels = at_labels || label[0] == '@';
        if (anonymous) {
            s.anonymous = static_cast<int>(anonymous_labels.size());
            anonymous_labels.push_back({index, label[0], label.size(), 0, false, call});
        } else {
            if (!is_local_name(label))
                scope = ++scope_count;
            s.labelled = true;
            s.symbol = intern(scope, label);
        }
    }
    s.scope = scope;
    if (first == 1)
        s.label_part = static_cast<std::uint32_t>(w0.size() + 1);
    if (first >= w.size())
        return true;
    const bool same_head = w[first].data() == w0.data() && w[first].size() == w0.size();
    if (!read_statement(w, first, s, same_head ? d0 : find_directive(w[first]), include))
        return false;
    if (s.kind == statement_kind::zone)
        scope = ++scope_count, s.scope = scope;
    return true;
}

// A name that may be set again: ACME's !set NAME = VALUE, 64tass's NAME .var
// VALUE and NAME := VALUE, ca65's NAME .set VALUE. The value is read with
// the name as it stood; from here on the name is the new one.
bool assembler::read_variable(const std::vector<std::string_view> &w, statement &s) {
    s.scope = scope;
    std::string_view all = joined(w, same_word(w[0], "!set") ? 1 : 0, w.size());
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
    constant_statement &c = add(constants, s, statement_kind::constant);
    c.name = name;
    if (!read_value(rest, s, c.value))
        return false;
    const int before = symbol_ids.find(key_of(scope, name));
    s.symbol = rebind(scope, name);
    symbols[static_cast<std::size_t>(s.symbol)].by_set = true;
    if (before < 0)
        return true;
    // A name used before any !set takes the last !set's value, as the
    // passes go: each later !set takes that over.
    for (auto &[used, last] : set_before_use)
        if (last == before)
            last = s.symbol;
    if (!symbols[static_cast<std::size_t>(before)].by_set)
        set_before_use.emplace_back(before, s.symbol);
    return true;
}

// NAME = VALUE, * = ADDRESS, * += N and * -= N, and NAME = "TEXT", a name of
// a text (a file's path); rest is the words from first on, without blanks.
bool assembler::read_assignment(const std::vector<std::string_view> &w, std::size_t first,
                                statement &s, const text &rest) {
    const std::size_t equals = rest.find('=');
    const std::string_view left = std::string_view(rest).substr(0, equals);
    const std::string_view right = keep(std::string_view(rest).substr(equals + 1));
    if (left == "*")
        return read_value(right, s, add(origins, s, statement_kind::origin).value);
    if (left == "*+" || left == "*-") { // 64tass's * += N: the address moved on by N
        const std::string_view moved = keep("*" + text(1, left[1]) + "(" + text(right) + ")");
        return read_value(moved, s, add(origins, s, statement_kind::origin).value);
    }
    const std::string_view name = w[first].substr(0, left.size());
    if (is_string(right)) {
        string_names.emplace_back(name, unquoted(right));
        return true;
    }
    if (s.labelled)
        return fail(s, "a constant takes no label");
    constant_statement &c = add(constants, s, statement_kind::constant);
    c.name = name;
    s.symbol = intern(s.scope, name);
    return read_value(right, s, c.value);
}

// ca65's .feature NAME[, NAME]: those it reads as busgraf reads every
// source (a label in the first column without its colon, "* =", C's
// comments where the file declares them), or a fault that names it.
bool assembler::read_feature(std::string_view list, statement &s) {
    std::vector<std::string_view> &items = list_items;
    split_list(list, items);
    if (list.empty())
        return fail(s, ".feature needs a name");
    for (const std::string_view item : items) {
        std::vector<std::string_view> words;
        split_words(item, words);
        const std::string_view name = words.empty() ? item : words[0];
        const bool off = words.size() == 2 && words[1] == "-";
        if (!off && name != "pc_assignment" && name != "labels_without_colons" &&
            name != "c_comments")
            return fail(s, "ca65's feature \"" + text(name) + "\" is not read");
    }
    s.kind = statement_kind::none;
    return true;
}

// d is the directive that the statement's first word is, if it is one.
bool assembler::read_statement(const std::vector<std::string_view> &w, std::size_t first,
                               statement &s, const directive *d, std::string_view &include) {
    const std::string_view head = w[first];
    mnemonic_id m = mnemonic_id::NOP;
    if (find_mnemonic(head, m))
        return read_instruction(w, first, s, m, 0);
    // ACME's "+1" and "+2" after a mnemonic force its operand's size.
    if (head.size() > 2 && head[head.size() - 2] == '+' &&
        (head.back() == '1' || head.back() == '2') &&
        find_mnemonic(head.substr(0, head.size() - 2), m))
        return read_instruction(w, first, s, m, head.back() == '2' ? 2 : 1);
    // ACME's local names are set as any: ".x = 5".
    const bool local_set = head[0] == '.' && d == nullptr &&
                           is_name(head.substr(0, head.find('='))) &&
                           (head.find('=') != std::string_view::npos ||
                            (first + 1 < w.size() && w[first + 1][0] == '='));
    if (!is_directive_word(head) || local_set) {
        const bool assigns =
            std::any_of(w.begin() + static_cast<long>(first), w.end(),
                        [](std::string_view word) { return word.find('=') != word.npos; });
        text rest;
        if (assigns)
            operand_text(w, first, w.size(), rest);
        const std::size_t equals = rest.find('=');
        const std::string_view left = std::string_view(rest).substr(0, equals);
        if (equals != text::npos && (left == "*" || left == "*+" || left == "*-" || is_name(left)))
            return read_assignment(w, first, s, rest);
        return fail(s, "an unknown mnemonic");
    }
    if (d == nullptr)
        return fail(s, "an unsupported directive");
    const std::string_view list = first + 1 < w.size() ? joined(w, first + 1, w.size()) : "";
    switch (d->kind) {
    case statement_kind::origin:
        if (list.empty())
            return fail(s, ".org needs an address");
        return read_value(list, s, add(origins, s, statement_kind::origin).value);
    case statement_kind::feature:
        return read_feature(list, s);
    case statement_kind::segment: {
        s.kind = statement_kind::none;
        const std::string_view word = head.substr(1);
        if (!same_word(head, ".segment"))
            return switch_segment(s, word);
        if (!is_string(list))
            return fail(s, ".segment takes a segment's name in quotes");
        return switch_segment(s, unquoted(list));
    }
    case statement_kind::section_place:
        if (!is_name(list))
            return fail(s, ".dsection takes a section's name");
        section_places.emplace_back(list, statements.size());
        s.kind = statement_kind::none;
        return true;
    case statement_kind::data:
    case statement_kind::fill:
    case statement_kind::skip:
    case statement_kind::align:
    case statement_kind::imported:
    case statement_kind::error_message:
    case statement_kind::warning_message: {
        data_statement &ds = add(data, s, d->kind);
        ds.width = static_cast<std::uint8_t>(d->width);
        ds.shape = d->form;
        ds.text_as = d->by_table ? acme_text : head[0] == '.' ? tass_text : d->text_as;
        ds.strict = head[0] == '.' && settings.ascii;
        s.rounds_down = head[0] == '.';
        return read_data(list, *d, s, ds);
    }
    case statement_kind::binary:
        s.rounds_down = head[0] == '.';
        return read_binary(list, *d, s);
    case statement_kind::bytes:
        return read_hex(list, s);
    case statement_kind::tass_encoding:
    case statement_kind::acme_encoding:
        s.kind = d->kind;
        return read_encoding(list, s);
    case statement_kind::include:
        s.kind = d->kind;
        if (string_named(list) != nullptr) {
            include = *string_named(list);
            return true;
        }
        if (!is_string(list))
            return fail(s, "a file is included as \"PATH\"");
        include = list.substr(1, list.size() - 2);
        return true;
    default: // !zone with or without its name, and what changes no byte
        s.kind = d->kind;
        return true;
    }
}

} // namespace assembly
