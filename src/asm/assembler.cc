#include "asm/assembler.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "asm/assembly.h"

namespace assembly {

text decimal(std::int64_t n) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
    return digits;
}

text folder_of(const text &path) {
    if (path == "-")
        return text();
    const std::size_t slash = path.rfind('/');
    return slash == text::npos ? text() : path.substr(0, slash == 0 ? 1 : slash);
}

text file_identity(const text &path) {
    char *real = path.empty() || path == "-" ? nullptr : realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return text();
    text identity = real;
    std::free(real);
    return identity;
}

assembler::assembler(bool in_file, const text &path, const source_settings &how, purpose for_what,
                     program &p, code_error &e, std::vector<code_error> &w)
    : from_file(in_file), settings(how), why(for_what), out(p), error(e), warnings(w) {
    tass_text = settings.ascii ? encoding::petscii : encoding::raw;
    files.push_back({path, folder_of(path), in_file ? file_identity(path) : text()});
}

bool assembler::fail(const statement &s, const text &reason) {
    error = fault_at(s, reason);
    return false;
}

// The fault's place: the column is that of the words it shows, past the
// label.
code_error assembler::fault_at(const statement &s, const text &reason) {
    const text &file = s.file == 0 ? text() : files[static_cast<std::size_t>(s.file)].path;
    text typed = words_of(s, false); // its words left in shown_words
    std::size_t offset = 0, joined_at = 0;
    for (const std::string_view w : shown_words) {
        if (joined_at + w.size() > s.label_part) {
            offset =
                static_cast<std::size_t>(w.data() - s.source.data()) + s.label_part - joined_at;
            break;
        }
        joined_at += w.size() + 1;
    }
    const int column = s.column + static_cast<int>(offset);
    return {s.number, s.line, s.line > 0 ? column : 0, file, std::move(typed), reason};
}

text assembler::words_of(const statement &s, bool with_label) {
    split_words(s.source, shown_words);
    text t = join(shown_words, 0, " ");
    if (!with_label)
        t.erase(0, std::min<std::size_t>(t.size(), s.label_part));
    return t;
}

std::string_view assembler::keep(std::string_view t) {
    const std::size_t block = 16384;
    if (kept_texts.empty() || kept_texts.back().capacity() - kept_texts.back().size() < t.size()) {
        kept_texts.emplace_back();
        kept_texts.back().reserve(std::max(block, t.size()));
    }
    std::vector<char> &in = kept_texts.back();
    in.insert(in.end(), t.begin(), t.end()); // within its room: nothing moves
    return {in.data() + in.size() - t.size(), t.size()};
}

std::string_view assembler::joined(const std::vector<std::string_view> &w, std::size_t from,
                                   std::size_t to) {
    if (to == from + 1)
        return w[from];
    operand_text(w, from, to, making);
    return keep(making);
}

symbol_key assembler::key_of(int in_scope, std::string_view name) const {
    if (!own_names.empty()) {
        const std::vector<std::string_view> &own = own_names.back();
        if (std::find(own.begin(), own.end(), name) != own.end())
            return {own_scope, name};
    }
    return {is_local_name(name) ? in_scope : 0, name};
}

int assembler::intern(int in_scope, std::string_view name) {
    const symbol_key key = key_of(in_scope, name);
    const auto [id, added] = symbol_ids.add(key, static_cast<int>(symbols.size()));
    if (added) {
        symbol_keys.push_back(key);
        symbols.emplace_back();
    }
    return id;
}

// What the reading alone needs, handed back to the heap for the passes and
// the program's bytes: the pieces (the texts they are cut from stay), the
// macros, which point into them, and the names' table.
void assembler::forget_reading() {
    piece_lists.clear();
    macros.clear();
    symbol_ids = symbol_table();
}

// Each step stops at the first fault it finds, and the fault reported is
// the earliest in the order the source reads, whichever step finds it: the
// reading stops at a piece, and each fault the passes find leaves out the
// statements from its own on, so that the passes begin anew over those
// before it, which may hold an earlier one. The last fault found is the
// earliest; a value that names what comes after it is not looked at.
bool assembler::run(std::string_view source) {
    for (const auto &[name, number] : settings.defines)
        set_name(name, 0, number);
    including.push_back(0);
    const bool read_all = read_source(source, from_file, 0) && read_glued_names();
    leave_out_unused_procs();
    const bool placed = read_all && place_sections() && place_segments();
    forget_reading();
    later_left_out = !placed;
    if (why == purpose::trace)
        out.instructions.reserve(instruction_count);
    while (!settle_sizes()) {
        later_left_out = true;
        statements.resize(current); // current < statements.size(): fewer each time
        for (symbol &sym : symbols)
            sym.defined_in = 0;
    }
    if (why == purpose::run) {
        out.memory.assign(65536, 0);
        out.loaded.assign(65536, 0);
    }
    if (!emit() || later_left_out)
        return false;
    const std::vector<text> &asked = settings.names;
    for (std::size_t i = 0; i < symbols.size() && why == purpose::run && !asked.empty(); ++i)
        if (symbol_keys[i].first == 0 && symbols[i].known &&
            std::find(asked.begin(), asked.end(), symbol_keys[i].second) != asked.end())
            out.names.emplace(text(symbol_keys[i].second),
                              static_cast<std::uint16_t>(symbols[i].value));
    for (std::size_t k = 0; k < statements.size() && settings.labels; ++k) {
        const statement &s = statements[k];
        if (s.labelled && symbols[static_cast<std::size_t>(s.symbol)].known)
            out.labels.push_back(
                {text(symbol_keys[static_cast<std::size_t>(s.symbol)].second),
                 static_cast<std::uint16_t>(symbols[static_cast<std::size_t>(s.symbol)].value)});
    }
    return true;
}

} // namespace assembly

namespace {

// A value of numbers alone.
struct no_names final : valuer, namer {
    std::int64_t number_of(std::string_view) override {
        return 0;
    }
    value of_name(const term &) override {
        return {false, 0};
    }
    value of_anonymous(const term &) override {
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
    text written;
    operand_text(words, 0, words.size(), written);
    if (written.empty()) {
        reason = "is NAME=VALUE";
        return false;
    }
    no_names none;
    if (!read_expression(written, pool, e, reason, none))
        return false;
    const bool named = std::any_of(pool.begin(), pool.end(), [](const term &t) {
        return t.kind == term_kind::name || t.kind == term_kind::anonymous ||
               t.kind == term_kind::unnamed || t.kind == term_kind::here;
    });
    if (named) {
        reason = "takes a value of numbers alone";
        return false;
    }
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
    assembly::assembler a(from_file, path, how, why, p, e, warnings);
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
    // Read straight into the text, sized by where a file ends when it can
    // say: each page filled once, none copied as it grows. The size is only
    // a start; the reading goes on to the end of what there is.
    // (A directory may say any size, and a pipe or a file of the kernel's
    // none.)
    std::size_t have = 0, room = 16384;
    if (!from_stdin && std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0 && size < (long{1} << 30))
            room = static_cast<std::size_t>(size) + 1;
        std::rewind(f);
    }
    std::clearerr(f);
    contents.resize(room);
    std::size_t got;
    while ((got = std::fread(&contents[have], 1, contents.size() - have, f)) > 0) {
        have += got;
        if (have == contents.size())
            contents.resize(2 * have);
    }
    contents.resize(have);
    const int reason = errno;
    const bool good = !std::ferror(f);
    if (!from_stdin)
        std::fclose(f);
    errno = reason;
    return good;
}
