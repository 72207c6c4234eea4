#include "code/program.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A run of bytes in the program's text.
struct span {
    const char *at;
    std::size_t length;
};

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool is_word_gap(char c) {
    return c == ' ' || c == '\t';
}

// The tool never sets a locale, so this is the C locale's: A to Z alone.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool is(span s, const char *word) {
    std::size_t i = 0;
    for (; i < s.length && word[i] != '\0'; ++i)
        if (lower(s.at[i]) != word[i])
            return false;
    return i == s.length && word[i] == '\0';
}

bool holds(span s, const char *chars) {
    for (std::size_t i = 0; i < s.length; ++i)
        if (std::strchr(chars, s.at[i]) != nullptr && s.at[i] != '\0')
            return true;
    return false;
}

bool grow(void *&block, std::size_t &capacity, std::size_t needed, std::size_t size) {
    if (needed <= capacity)
        return true;
    std::size_t more = capacity < 64 ? 64 : capacity;
    while (more < needed)
        more *= 2;
    void *grown = std::realloc(block, more * size);
    if (grown == nullptr)
        return false;
    block = grown;
    capacity = more;
    return true;
}

// What an operand's V is: a number of the zero-page form, one of the
// absolute form, a symbol or an expression (absolute), or a number that is
// none of these.
enum class value_form { zero_page, absolute, symbol, bad };

bool all_digits_of(span s, const char *digits) {
    for (std::size_t i = 0; i < s.length; ++i)
        if (s.at[i] == '\0' || std::strchr(digits, lower(s.at[i])) == nullptr)
            return false;
    return true;
}

value_form form_of(span v) {
    const span rest = {v.at + 1, v.length - 1};
    switch (v.at[0]) {
    case '$':
        if (rest.length < 1 || rest.length > 4 || !all_digits_of(rest, "0123456789abcdef"))
            return value_form::bad;
        return rest.length <= 2 ? value_form::zero_page : value_form::absolute;
    case '%':
        if (rest.length < 1 || rest.length > 16 || !all_digits_of(rest, "01"))
            return value_form::bad;
        return rest.length <= 8 ? value_form::zero_page : value_form::absolute;
    default:
        break;
    }
    if (v.at[0] < '0' || v.at[0] > '9')
        return value_form::symbol;
    if (!all_digits_of(v, "0123456789"))
        return value_form::bad;
    long value = 0;
    for (std::size_t i = 0; i < v.length && value <= 65535; ++i)
        value = 10 * value + (v.at[i] - '0');
    if (value > 65535)
        return value_form::bad;
    return value <= 255 ? value_form::zero_page : value_form::absolute;
}

// The words of an instruction, the label gone. An instruction has at most
// four: its mnemonic, its operand and two flags; a fifth is kept to be
// found wrong, and none after it can change which error is the first.
struct words {
    span word[5];
    std::size_t count;
};

constexpr std::size_t kept_words = sizeof(words::word) / sizeof(span);

// Splits a text whose words stand one blank apart.
words split(span text) {
    words w = {{}, 0};
    for (std::size_t i = 0; i < text.length && w.count < kept_words; ++i) {
        const std::size_t start = i;
        while (i < text.length && text.at[i] != ' ')
            ++i;
        w.word[w.count++] = {text.at + start, i - start};
    }
    return w;
}

// Writes the piece's words at its start, joined by single spaces, without
// the label; the joined words never outgrow the piece.
span join_words(char *at, std::size_t length) {
    std::size_t written = 0;
    bool first = true;
    for (std::size_t i = 0; i < length;) {
        while (i < length && is_word_gap(at[i]))
            ++i;
        const std::size_t start = i;
        while (i < length && !is_word_gap(at[i]))
            ++i;
        const std::size_t word = i - start;
        if (word == 0)
            continue;
        const bool label = first && at[i - 1] == ':';
        first = false;
        if (label)
            continue;
        if (written > 0)
            at[written++] = ' ';
        std::memmove(at + written, at + start, word);
        written += word;
    }
    return {at, written};
}

// What an instruction reads as: its mode and the reads it adds.
struct decoded {
    address_mode mode;
    int added_reads;
};

using reason_text = char[sizeof(code_error::reason)];

bool fail(reason_text reason, const char *what) {
    std::snprintf(reason, sizeof(reason_text), "%s", what);
    return false;
}

bool lacks_mode(reason_text reason, const mnemonic &m, address_mode mode) {
    std::snprintf(reason, sizeof(reason_text), "%s has no %s mode", m.name, mode_name(mode));
    return false;
}

// Takes the mode if the mnemonic has it.
bool choose(const mnemonic &m, address_mode mode, decoded &d, reason_text reason) {
    if (!has_mode(m, mode))
        return lacks_mode(reason, m, mode);
    d.mode = mode;
    return true;
}

bool valid_value(span v) {
    return v.length > 0 && !holds(v, ",()");
}

const char bad_number[] = "a bad number: \"$\" and 1 to 4 hex digits, \"%\" and 1 to 16 binary "
                          "digits, or a decimal number up to 65535";

// (V,X), (V),Y and (V) of JMP.
bool decode_indirect(const mnemonic &m, span op, decoded &d, reason_text reason) {
    address_mode mode = address_mode::ind;
    span v = {op.at + 1, op.length - 1};
    if (v.length >= 3 && v.at[v.length - 1] == ')' && v.at[v.length - 3] == ',' &&
        lower(v.at[v.length - 2]) == 'x') {
        mode = address_mode::izx;
        v.length -= 3;
    } else if (v.length >= 3 && v.at[v.length - 3] == ')' && v.at[v.length - 2] == ',' &&
               lower(v.at[v.length - 1]) == 'y') {
        mode = address_mode::izy;
        v.length -= 3;
    } else if (v.length >= 1 && v.at[v.length - 1] == ')') {
        v.length -= 1;
    } else {
        return fail(reason, "an indirect operand is (V,X), (V),Y or (V)");
    }
    if (!valid_value(v))
        return fail(reason, "an indirect operand is (V,X), (V),Y or (V)");
    const value_form form = form_of(v);
    if (form == value_form::bad)
        return fail(reason, bad_number);
    if (mode != address_mode::ind && form == value_form::absolute)
        return fail(reason, "(V,X) and (V),Y take a zero-page address");
    return choose(m, mode, d, reason);
}

// V, V,X and V,Y: zero page for a zero-page number where the mnemonic has
// that mode, else absolute.
bool decode_direct(const mnemonic &m, span op, decoded &d, reason_text reason) {
    span v = op;
    address_mode zero_page = address_mode::zp, absolute = address_mode::abs;
    if (v.length >= 2 && v.at[v.length - 2] == ',' && lower(v.at[v.length - 1]) == 'x') {
        zero_page = address_mode::zpx;
        absolute = address_mode::abx;
        v.length -= 2;
    } else if (v.length >= 2 && v.at[v.length - 2] == ',' && lower(v.at[v.length - 1]) == 'y') {
        zero_page = address_mode::zpy;
        absolute = address_mode::aby;
        v.length -= 2;
    }
    if (!valid_value(v))
        return fail(reason, "an operand is V, V,X or V,Y, and V holds no \",\", \"(\" or \")\"");
    const value_form form = form_of(v);
    if (form == value_form::bad)
        return fail(reason, bad_number);
    if (form == value_form::zero_page && has_mode(m, zero_page)) {
        d.mode = zero_page;
        return true;
    }
    return choose(m, absolute, d, reason);
}

bool decode_operand(const mnemonic &m, const words &w, decoded &d, reason_text reason) {
    if (m.kind == op_kind::branch) {
        if (w.count < 2)
            return fail(reason, "a branch needs its target");
        d.mode = address_mode::rel; // the target is not looked at
        return true;
    }
    if (w.count < 2) {
        if (has_mode(m, address_mode::acc))
            return choose(m, address_mode::acc, d, reason);
        if (has_mode(m, address_mode::imp))
            return choose(m, address_mode::imp, d, reason);
        return fail(reason, "an operand is missing");
    }
    const span op = w.word[1];
    if (has_mode(m, address_mode::imp))
        return fail(reason, "takes no operand");
    if (is(op, "a") && has_mode(m, address_mode::acc))
        return choose(m, address_mode::acc, d, reason);
    if (op.at[0] == '#') {
        if (op.length < 2)
            return fail(reason, "\"#\" needs a value after it");
        return choose(m, address_mode::imm, d, reason);
    }
    if (op.at[0] == '(')
        return decode_indirect(m, op, d, reason);
    return decode_direct(m, op, d, reason);
}

// taken and cross, each at most once: taken on a branch, cross on an
// indexed read whose index crosses a page, or on a taken branch whose target
// lies in another page.
bool decode_flags(const mnemonic &m, const words &w, decoded &d, reason_text reason) {
    bool taken = false, cross = false;
    for (std::size_t i = 2; i < w.count; ++i) {
        const bool is_taken = is(w.word[i], "taken");
        if (!is_taken && !is(w.word[i], "cross"))
            return fail(reason, "a flag is \"taken\" or \"cross\"");
        bool &seen = is_taken ? taken : cross;
        if (seen)
            return fail(reason, "a flag is given twice");
        seen = true;
    }
    const bool indexed_read =
        m.kind == op_kind::read &&
        (d.mode == address_mode::abx || d.mode == address_mode::aby || d.mode == address_mode::izy);
    if (taken && m.kind != op_kind::branch)
        return fail(reason, "\"taken\" is only for a branch");
    if (cross && !indexed_read && !taken)
        return fail(reason, "\"cross\" is only for a read in abx, aby or izy, or a taken branch");
    d.added_reads = taken + cross;
    return true;
}

bool decode(const words &w, instruction &ins, reason_text reason) {
    const mnemonic *m = find_mnemonic(w.word[0].at, w.word[0].length);
    if (m == nullptr)
        return fail(reason, "an unknown mnemonic");
    decoded d = {address_mode::imp, 0};
    if (!decode_operand(*m, w, d, reason) || !decode_flags(*m, w, d, reason))
        return false;
    char *end = std::strcpy(ins.accesses, accesses_of(m->kind, d.mode));
    end += std::strlen(end);
    for (int r = 0; r < d.added_reads; ++r)
        *end++ = 'R';
    *end = '\0';
    return true;
}

// One piece of the text: skipped when it holds no word; else the next
// instruction, or the error that it is.
bool read_piece(program &p, char *at, std::size_t length, long line, code_error &error) {
    while (length > 0 && is_blank(at[0])) {
        ++at;
        --length;
    }
    while (length > 0 && is_blank(at[length - 1]))
        --length;
    const span text = join_words(at, length);
    if (text.length == 0)
        return true;
    // Where an error would be; its reason is written only when there is one.
    error.instruction = p.count + 1;
    error.line = line;
    error.text = text.at;
    error.length = text.length;
    if (std::memchr(text.at, '\0', text.length) != nullptr)
        return fail(error.reason, "a NUL byte");
    instruction ins = {static_cast<std::size_t>(text.at - p.text), text.length, line, {}};
    if (!decode(split(text), ins, error.reason))
        return false;
    void *block = p.instructions;
    if (!grow(block, p.capacity, p.count + 1, sizeof(instruction)))
        return fail(error.reason, "more instructions than the memory holds");
    p.instructions = static_cast<instruction *>(block);
    p.instructions[p.count++] = ins;
    return true;
}

} // namespace

bool take_code_text(program &p, const char *text) {
    const std::size_t length = std::strlen(text);
    p.text = static_cast<char *>(std::malloc(length + 1));
    if (p.text == nullptr)
        return false;
    std::memcpy(p.text, text, length + 1);
    p.length = length;
    return true;
}

bool load_code_file(program &p, const char *path) {
    const bool from_stdin = std::strcmp(path, "-") == 0;
    std::FILE *f = from_stdin ? stdin : std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    std::size_t capacity = 0;
    void *block = nullptr;
    bool good = true;
    for (;;) {
        if (!grow(block, capacity, p.length + 4096, 1)) {
            good = false;
            errno = ENOMEM;
            break;
        }
        p.text = static_cast<char *>(block);
        const std::size_t got = std::fread(p.text + p.length, 1, capacity - p.length, f);
        p.length += got;
        if (got == 0)
            break;
    }
    const int reason = errno;
    good = good && !std::ferror(f);
    if (!from_stdin)
        std::fclose(f);
    errno = reason;
    return good;
}

bool read_instructions(program &p, bool from_file, code_error &error) {
    long line = from_file ? 1 : 0;
    for (std::size_t at = 0; at < p.length;) {
        std::size_t end = at;
        while (end < p.length && p.text[end] != '\n' && (from_file || p.text[end] != ';'))
            ++end;
        std::size_t piece = end - at;
        const void *comment = from_file ? std::memchr(p.text + at, ';', piece) : nullptr;
        if (comment != nullptr)
            piece = static_cast<std::size_t>(static_cast<const char *>(comment) - (p.text + at));
        if (!read_piece(p, p.text + at, piece, line, error))
            return false;
        if (from_file)
            ++line;
        at = end + 1;
    }
    return true;
}

void free_program(program &p) {
    std::free(p.text);
    std::free(p.instructions);
    p = program{};
}
