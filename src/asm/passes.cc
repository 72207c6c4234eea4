// The passes over the statements: addresses and sizes until they settle,
// then each statement's bytes; the names as each pass values them.

#include <cstdio>

#include "asm/assembly.h"

namespace assembly {

value names::of_name(const term &name) {
    const symbol &sym = a.symbols[static_cast<std::size_t>(name.value)];
    if (!sym.known) {
        if (a.emitting && a.undefined.empty())
            a.undefined = text(a.symbol_keys[static_cast<std::size_t>(name.value)].second);
        a.saw_unknown = true;
        return {false, 0};
    }
    return {true, sym.value};
}

value names::of_anonymous(const term &signs) {
    // ca65's ":-" and ":+" find its ":" labels.
    const bool unnamed = signs.kind == term_kind::unnamed;
    const char direction = signs.op, sign = unnamed ? ':' : direction;
    const std::size_t k = static_cast<std::size_t>(signs.value);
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
            a.undefined = text(unnamed ? ":" : "") + text(k, direction);
        a.saw_unknown = true;
        return {false, 0};
    }
    return {true, found->address};
}

std::int64_t names::here() {
    return s.kind == statement_kind::origin ? a.of(a.origins, s).before : s.address;
}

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

void assembler::note_change() {
    if (!changed)
        first_change = current;
    changed = true;
}

void assembler::define(int id, std::int64_t v, bool known) {
    symbol &sym = symbols[static_cast<std::size_t>(id)];
    if (sym.value != v || sym.known != known)
        note_change();
    sym.value = v;
    sym.known = known;
    sym.defined_in = pass;
    for (const auto &[used, last] : set_before_use)
        if (last == id)
            define(used, v, known);
}

std::int64_t assembler::size_of(const statement &s) {
    switch (s.kind) {
    case statement_kind::instruction:
        return size_of_instruction(s);
    case statement_kind::data:
        return size_of_data(s);
    case statement_kind::bytes:
        return of(byte_lists, s).count;
    case statement_kind::fill:
    case statement_kind::skip:
        return size_of_count(s);
    case statement_kind::align:
        return size_of_align(s);
    case statement_kind::binary:
        return size_of_binary(s);
    default:
        return 0;
    }
}

bool assembler::size_pass() {
    std::int64_t address = default_origin;
    runs_elsewhere.clear();
    changed = false;
    saw_unknown = false;
    for (current = 0; current < statements.size(); ++current)
        if (!size_step(statements[current], address))
            return false;
    return true;
}

// Where !pseudopc and .logical begin and end: the address the code runs at,
// and where it lies, which the last pass takes.
void assembler::step_logical(const statement &s, std::int64_t &address) {
    if (s.kind == statement_kind::logical_start) {
        logical_statement &l = of(logicals, s);
        ::value v{false, 0};
        value(s, l.value, v);
        l.lies = address;
        runs_elsewhere.push_back({address, v.known ? v.number : address});
        address = runs_elsewhere.back().second;
    } else if (s.kind == statement_kind::logical_end && !runs_elsewhere.empty()) {
        const auto [lies, runs] = runs_elsewhere.back();
        runs_elsewhere.pop_back();
        address = lies + (address - runs);
    }
}

// In the last pass: where the bytes from here lie less where the code runs.
void assembler::step_shift(const statement &s) {
    if (s.kind == statement_kind::logical_start) {
        runs_elsewhere.push_back({of(logicals, s).lies, s.address});
        shift += runs_elsewhere.back().first - runs_elsewhere.back().second;
    } else if (s.kind == statement_kind::logical_end && !runs_elsewhere.empty()) {
        shift -= runs_elsewhere.back().first - runs_elsewhere.back().second;
        runs_elsewhere.pop_back();
    }
}

// The statement's label, anonymous label and constant, at its address; a
// name defined twice is a fault of the passes, not of the reading's own
// pass (0).
bool assembler::define_names(const statement &s, std::int64_t address) {
    if (s.anonymous >= 0) {
        anonymous_label &l = anonymous_labels[static_cast<std::size_t>(s.anonymous)];
        if (!l.known || l.address != address)
            note_change();
        l.address = address;
        l.known = true;
    }
    const symbol *named = s.symbol >= 0 ? &symbols[static_cast<std::size_t>(s.symbol)] : nullptr;
    const bool twice = named != nullptr && pass > 0 && (named->defined_in == pass || named->fixed);
    if (s.labelled) {
        if (twice) {
            fail(s, "\"" + text(symbol_keys[static_cast<std::size_t>(s.symbol)].second) +
                        "\" is defined twice");
            error.typed = words_of(s, true); // the label with the rest, from its column
            error.column = s.line > 0 ? s.column : 0;
            return false;
        }
        define(s.symbol, address, true);
    }
    if (s.kind == statement_kind::constant) {
        const constant_statement &c = of(constants, s);
        if (twice)
            return fail(s, "\"" + text(c.name) + "\" is defined twice");
        ::value v{false, 0};
        value(s, c.value, v);
        define(s.symbol, v.number, v.known);
    }
    return true;
}

// A statement's address and size in this pass, its names defined.
bool assembler::size_step(statement &s, std::int64_t &address) {
    step_logical(s, address);
    if (s.kind == statement_kind::origin) {
        origin_statement &o = of(origins, s);
        o.before = address;
        ::value v{false, 0};
        value(s, o.value, v);
        if (v.known && v.number >= 0 && v.number <= 0xffff)
            address = v.number;
    }
    if (s.address != address)
        note_change();
    s.address = address;
    if (!define_names(s, address))
        return false;
    const std::int64_t size = size_of(s);
    if (size != s.size)
        note_change();
    s.size = size;
    address += size;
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
    if (!settled) {
        current = first_change; // the fault's statement, as where a pass stops
        return fail(statements[current], "the sizes do not settle after 16 passes");
    }
    return true;
}

value_range range_of(int width, bool signed_only) {
    const std::int64_t low = -(std::int64_t{1} << (8 * width - 1));
    return {low, signed_only ? -low - 1 : (std::int64_t{1} << (8 * width)) - 1};
}

bool assembler::fits(const statement &s, std::int64_t v, int width, bool signed_only) {
    const auto [low, high] = range_of(width, signed_only);
    if (v >= low && v <= high)
        return true;
    const char *const sizes[] = {"byte", "word", "value of 3 bytes", "value of 4 bytes"};
    char message[96];
    std::snprintf(message, sizeof message, "the value %lld does not fit a %s (%lld to %lld)",
                  static_cast<long long>(v), sizes[width - 1], static_cast<long long>(low),
                  static_cast<long long>(high));
    return fail(s, message);
}

// The trace runs instructions, not bytes: it keeps none, and lets a long
// code run on past the end of memory.
bool assembler::put(std::int64_t at, std::uint8_t byte, const statement &s) {
    if (why == purpose::trace)
        return true;
    at += shift;
    if (at < 0 || at > 0xffff)
        return fail(s, "the code runs past $ffff");
    if (s.no_bytes)
        return true;
    out.memory[static_cast<std::size_t>(at)] = byte;
    out.loaded[static_cast<std::size_t>(at)] = 1;
    return true;
}

bool assembler::put_all(std::int64_t at, const std::uint8_t *bytes, std::size_t n,
                        const statement &s) {
    return std::all_of(bytes, bytes + n, [&](std::uint8_t byte) { return put(at++, byte, s); });
}

bool assembler::emit() {
    emitting = true;
    runs_elsewhere.clear();
    shift = 0;
    for (current = 0; current < statements.size(); ++current) {
        step_shift(statements[current]);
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

bool assembler::emit_origin(const statement &s) {
    ::value v{false, 0};
    if (!final_value(s, of(origins, s).value, v))
        return false;
    if (!v.known)
        return fail(s, "the origin must be known where it stands");
    if (v.number < 0 || v.number > 0xffff)
        return fail(s, "an origin lies in $0000 to $ffff");
    return true;
}

bool assembler::emit_statement(const statement &s) {
    ::value v{false, 0};
    switch (s.kind) {
    case statement_kind::instruction:
        return emit_instruction(s);
    case statement_kind::origin:
        return emit_origin(s);
    case statement_kind::constant:
        return final_value(s, of(constants, s).value, v);
    case statement_kind::data:
        return emit_data(s);
    case statement_kind::bytes:
        return put_all(s.address, bytes_known.data() + of(byte_lists, s).first,
                       of(byte_lists, s).count, s);
    case statement_kind::skip:
        return emit_skip(s);
    case statement_kind::fill:
        return emit_fill(s);
    case statement_kind::align:
        return emit_align(s);
    case statement_kind::error_message:
    case statement_kind::warning_message:
        return emit_message(s);
    case statement_kind::binary:
        return emit_binary(s);
    case statement_kind::imported:
        return emit_import(s);
    default:
        return true;
    }
}

// Adds by to the count of each name that the values of statements from..to
// name.
void assembler::count_names(std::size_t from, std::size_t to, std::vector<int> &counts,
                            int by) const {
    auto count = [&](const expression &e) {
        for (std::uint32_t i = e.first; i < e.first + e.count; ++i)
            if (terms[i].kind == term_kind::name)
                counts[static_cast<std::size_t>(terms[i].value)] += by;
    };
    for (std::size_t j = from; j < to; ++j)
        each_expression(statements[j], count);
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
                none.column = statements[j].column;
                none.number = statements[j].number;
                none.file = statements[j].file;
                none.anonymous = statements[j].anonymous;
                statements[j] = none;
            }
            proc.to = proc.from;
            left_out = true;
        }
    }
}

} // namespace assembly
