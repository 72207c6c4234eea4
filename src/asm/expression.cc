#include "asm/expression.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ASCII letters alone, whatever the locale.
static bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool starts_name(char c) {
    return is_letter(c) || c == '_' || c == '.' || c == '@';
}

bool continues_name(char c) {
    return is_letter(c) || (c >= '0' && c <= '9') || c == '_';
}

bool is_name(std::string_view word) {
    if (word.empty() || !starts_name(word[0]))
        return false;
    if ((word[0] == '.' || word[0] == '@') &&
        (word.size() < 2 || !(is_letter(word[1]) || word[1] == '_')))
        return false;
    for (std::size_t i = 1; i < word.size(); ++i)
        if (!continues_name(word[i]))
            return false;
    return true;
}

bool is_local_name(std::string_view name) {
    return !name.empty() && (name[0] == '.' || name[0] == '@' || name[0] == '_');
}

namespace {

// The binary operators as written, with their code in a term and their
// level, loosest first; where one spelling starts another, the longer
// comes first. As in C, a comparison gives 1 or 0 and binds tighter than
// "&", "^" and "|"; "=" and "<>" are ACME's spellings of "==" and "!=".
struct binary_operator {
    const char *spelling;
    char code;
    int level;
};
const binary_operator binary_operators[] = {
    {"||", 'o', 0},
    {"&&", 'a', 1},
    {"|",  '|', 2},
    {"^",  '^', 3},
    {"&",  '&', 4},
    {"==", 'e', 5},
    {"!=", 'n', 5},
    {"<>", 'n', 5},
    {"=",  'e', 5},
    {"<=", 'L', 6},
    {">=", 'G', 6},
    {"<<", 'l', 7},
    {">>", 'r', 7},
    {"<",  '<', 6},
    {">",  '>', 6},
    {"+",  '+', 8},
    {"-",  '-', 8},
    {"*",  '*', 9},
    {"/",  '/', 9},
    {"%",  '%', 9},
};

struct reader {
    std::string_view src; // the expression
    std::size_t at;
    term_pool &pool;
    text &reason;

    bool fail(const text &why) {
        reason = why;
        return false;
    }

    char peek(std::size_t ahead = 0) const {
        return at + ahead < src.size() ? src[at + ahead] : '\0';
    }

    bool at_end_of_term() const {
        return at >= src.size() || src[at] == ')';
    }

    // The level of the binary operator that stands here, -1 where none
    // does, with its code and length.
    int operator_here(char &op, std::size_t &length) const {
        const char c = peek();
        if (c == '\0' || std::strchr("|&^=!<>+-*/%", c) == nullptr)
            return -1;
        for (const binary_operator &b : binary_operators) {
            const std::size_t n = b.spelling[1] == '\0' ? 1 : 2;
            if (b.spelling[0] == c && (n == 1 || peek(1) == b.spelling[1])) {
                op = b.code;
                length = n;
                return b.level;
            }
        }
        return -1;
    }

    // The operators of this level and tighter ones, left to right.
    bool binary(int lowest) {
        if (!unary())
            return false;
        char op = 0;
        std::size_t length = 0;
        for (int level; (level = operator_here(op, length)) >= lowest;) {
            at += length;
            if (!binary(level + 1))
                return false;
            pool.push_back({term_kind::binary, op, 0, {}});
        }
        return true;
    }

    bool unary() {
        const char c = peek();
        if (c == '<' || c == '>') { // the low or high byte of all that follows
            ++at;
            if (!binary(0))
                return false;
            pool.push_back({term_kind::unary, c, 0, {}});
            return true;
        }
        if (c == '-' || c == '+') {
            std::size_t n = 0;
            while (peek(n) == c)
                ++n;
            const std::size_t after = at + n;
            if (after >= src.size() || src[after] == ')') {
                pool.push_back({term_kind::anonymous, 0, 0, src.substr(at, n)});
                at = after;
                return true;
            }
            if (c == '+')
                return fail("there is no unary plus; \"+\" alone is an anonymous label");
            ++at;
            if (!unary())
                return false;
            pool.push_back({term_kind::unary, '-', 0, {}});
            return true;
        }
        if (c == '~' || c == '!') { // bitwise and logical not
            ++at;
            if (!unary())
                return false;
            pool.push_back({term_kind::unary, c, 0, {}});
            return true;
        }
        return primary();
    }

    // Hex and binary numbers have at most most_digits digits; a decimal one
    // any number of them, up to the value $ffffffff.
    bool number(int base, std::size_t most_digits) {
        std::int64_t n = 0;
        std::size_t digits = 0;
        for (; continues_name(peek()); ++at, ++digits) {
            const char c = peek();
            const char d = lower_case(c);
            const int v = d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : 99;
            if (v >= base || digits == most_digits)
                return fail(bad_number);
            n = n > 0xffffffff ? n : n * base + v;
        }
        if (digits == 0 || (base == 10 && n > 0xffffffff))
            return fail(bad_number);
        pool.push_back({term_kind::number, 0, n, {}});
        return true;
    }

    bool primary() {
        const char c = peek();
        if (c == ':' && (peek(1) == '-' || peek(1) == '+')) { // ca65's ":-", ":+", ":--"
            std::size_t n = 2;
            while (peek(n) == peek(1))
                ++n;
            pool.push_back({term_kind::anonymous, 0, 0, src.substr(at, n)});
            at += n;
            return true;
        }
        if (c == '*') { // where a term stands, "*" is the address here
            ++at;
            pool.push_back({term_kind::here, 0, 0, {}});
            return true;
        }
        if (c == '\0' || c == ')' || c == '|' || c == '^' || c == '&' || c == '/')
            return fail("an operator without an operand");
        if (c == '(') {
            ++at;
            if (!binary(0))
                return false;
            if (peek() != ')')
                return fail("unbalanced parentheses");
            ++at;
            return true;
        }
        if (c == '$') {
            ++at;
            return number(16, 8);
        }
        if (c == '%') {
            ++at;
            return number(2, 32);
        }
        if (c >= '0' && c <= '9')
            return number(10, std::string_view::npos);
        if (c == '\'') {
            if (at + 1 >= src.size())
                return fail("a character constant needs its character");
            pool.push_back({term_kind::number, 0, static_cast<unsigned char>(src[at + 1]), {}});
            at += 2;
            if (peek() == '\'')
                ++at;
            return true;
        }
        if (is_name(src.substr(at, 2)) || (starts_name(c) && c != '.' && c != '@')) {
            std::size_t n = 1;
            // A scope's label from outside it: NAME.LABEL.
            while (continues_name(peek(n)) ||
                   (peek(n) == '.' && (is_letter(peek(n + 1)) || peek(n + 1) == '_')))
                ++n;
            pool.push_back({term_kind::name, 0, 0, src.substr(at, n)});
            at += n;
            return true;
        }
        return fail(unknown_character(c));
    }

    static text unknown_character(char c) {
        char shown[40];
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f)
            std::snprintf(shown, sizeof shown, "an unknown character \\x%02x", u);
        else
            std::snprintf(shown, sizeof shown, "an unknown character \"%c\"", c);
        return shown;
    }
};

} // namespace

bool read_expression(std::string_view source, term_pool &pool, expression &e, text &reason) {
    e = expression{};
    e.first = static_cast<std::uint32_t>(pool.size());
    reader r{source, 0, pool, reason};
    if (!r.binary(0))
        return false;
    if (r.at < source.size()) {
        if (source[r.at] == ')')
            return r.fail("unbalanced parentheses");
        const char c = source[r.at];
        if (continues_name(c) || c == '$' || c == '%' || c == '\'' || c == '(' || c == '.' ||
            c == '@')
            return r.fail("an operator is missing before \"" + text(source.substr(r.at, 16)) +
                          "\"");
        return r.fail(reader::unknown_character(c));
    }
    e.count = static_cast<std::uint32_t>(pool.size() - e.first);
    const term &t = pool[e.first];
    if (e.count == 1 && t.kind == term_kind::number && source[0] != '\'') {
        e.lone_number = true;
        const std::size_t digits = source.size() - (source[0] == '$' || source[0] == '%');
        e.zero_page_form = source[0] == '$'   ? digits <= 2
                           : source[0] == '%' ? digits <= 8
                                              : t.value <= 255;
    }
    return true;
}

namespace {

// Two's complement wrap-around, as no expression of a 16-bit machine needs
// more than 64 bits and none may overflow into undefined behaviour.
std::int64_t wrap(std::uint64_t v) {
    return static_cast<std::int64_t>(v);
}

std::int64_t apply(char op, std::int64_t a, std::int64_t b) {
    const std::uint64_t ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
    switch (op) {
    case '|':
        return a | b;
    case '^':
        return a ^ b;
    case '&':
        return a & b;
    case 'l':
        return b < 0 || b > 63 ? 0 : wrap(ua << b);
    case 'r':
        if (b < 0 || b > 63)
            return a < 0 ? -1 : 0;
        return a < 0 ? ~(~a >> b) : a >> b; // a negative value as its complement, defined
    case '+':
        return wrap(ua + ub);
    case '-':
        return wrap(ua - ub);
    case '*':
        return wrap(ua * ub);
    case '/': // the divisor known not to be 0
        return b == -1 ? wrap(0 - ua) : a / b;
    case '%':
        return b == -1 ? 0 : a % b;
    case 'o':
        return a != 0 || b != 0;
    case 'a':
        return a != 0 && b != 0;
    case 'e':
        return a == b;
    case 'n':
        return a != b;
    case '<':
        return a < b;
    case '>':
        return a > b;
    case 'L':
        return a <= b;
    default: // 'G'
        return a >= b;
    }
}

} // namespace

bool value_of(const expression &e, const term_pool &pool, valuer &v, std::vector<value> &stack,
              value &result, text &reason) {
    if (e.count == 1 && pool[e.first].kind == term_kind::number) { // most are
        result = {true, pool[e.first].value};
        return true;
    }
    stack.clear();
    for (std::uint32_t i = e.first; i < e.first + e.count; ++i) {
        const term &t = pool[i];
        switch (t.kind) {
        case term_kind::number:
            stack.push_back({true, t.value});
            break;
        case term_kind::name:
            stack.push_back(v.of_name(t));
            break;
        case term_kind::here:
            stack.push_back({true, v.here()});
            break;
        case term_kind::anonymous:
            stack.push_back(v.of_anonymous(t.text));
            break;
        case term_kind::unary: {
            value &a = stack.back();
            a.number = t.op == '-'   ? wrap(0 - static_cast<std::uint64_t>(a.number))
                       : t.op == '<' ? a.number & 0xff
                       : t.op == '>' ? (a.number >> 8) & 0xff
                       : t.op == '~' ? ~a.number
                                     : a.number == 0;
            break;
        }
        case term_kind::binary: {
            const value b = stack.back();
            stack.pop_back();
            value &a = stack.back();
            if ((t.op == '/' || t.op == '%') && b.known && b.number == 0) {
                reason = "a division by zero";
                return false;
            }
            a = {a.known && b.known, a.known && b.known ? apply(t.op, a.number, b.number) : 0};
            break;
        }
        }
    }
    result = stack.back();
    return true;
}
