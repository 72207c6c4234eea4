/*
 * Turns the text of an expression into terms in postfix order, and computes a value from them.
 * read_expression runs a reader over the text, which appends terms to a pool that many expressions
 * can share; the expression keeps just where its terms start and how many there are. value_of
 * walks that stretch of the same pool with a stack and asks the valuer for what depends on the
 * program: names, anonymous labels and the address here. The operator codes and function numbers
 * the reader stores are those that apply, real_binary and function_value switch on, so both sides
 * must change together.
 */
#include "asm/expression.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "digit.h"

#include "asm/real.h"
#include "asm/source.h"

static bool is_letter(char c) {
    return letters(c);
}

text quoted_character(char c) {
    char shown[16];
    // Without the cast, a byte past $7f could be negative as a char and be printed as more than
    // two hex digits.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f)
        std::snprintf(shown, sizeof shown, "\\x%02x", u);
    else
        std::snprintf(shown, sizeof shown, "\"%c\"", c);
    return shown;
}

bool is_name(std::string_view word) {
    if (word.empty() || !starts_name(word[0]))
        return false;
    // "." or "@" alone is no name, nor is one with a digit after it, such as ".5".
    if ((word[0] == '.' || word[0] == '@') &&
        (word.size() < 2 || !(is_letter(word[1]) || word[1] == '_')))
        return false;
    for (std::size_t i = 1; i < word.size(); ++i)
        if (!continues_name(word[i]))
            return false;
    return true;
}

bool is_local_name(std::string_view name) {
    // ca65's and cc65's __NAME__, "__" first, is a global name.
    const bool global_underscores = name.size() > 1 && name[0] == '_' && name[1] == '_';
    // "_loop" and a lone "_" are local, "__LOOP__" is not; an empty name is neither.
    return !name.empty() && (name[0] == '.' || name[0] == '@' || name[0] == '_') &&
           !global_underscores;
}

namespace {

// The binary operators as written, with their code in a term and their
// level (0 the loosest); where one spelling starts another, the longer
// comes first. As in C, a comparison gives 1 or 0 and binds tighter than
// "&", "^" and "|"; "=" and "<>" are ACME's spellings of "==" and "!=".
struct binary_operator {
    char spelling[3]; // in place: a pointer would be one more relocation a run
    char code;
    int level;
};
const binary_operator binary_operators[] = {
    {"+",  '+', 8},
    {"-",  '-', 8},
    {"*",  '*', 9},
    {"/",  '/', 9},
    {"%",  '%', 9},
    {"<<", 'l', 7},
    {">>", 'r', 7},
    {"<=", 'L', 6},
    {">=", 'G', 6},
    {"<>", 'n', 5},
    {"<",  '<', 6},
    {">",  '>', 6},
    {"||", 'o', 0},
    {"|",  '|', 2},
    {"&&", 'a', 1},
    {"&",  '&', 4},
    {"^",  '^', 3},
    {"==", 'e', 5},
    {"!=", 'n', 5},
    {"=",  'e', 5},
};

// The functions of a value, as ACME and 64tass spell them.
const char functions[][7] = {"sin",  "cos",    "tan",  "arcsin", "asin",  "arccos",
                             "acos", "arctan", "atan", "int",    "float", "floor",
                             "ceil", "round",  "abs",  "sqrt",   "rad"};

// The place in the list is the function's number, which the term carries and function_value
// switches on: "sin" is 0, "rad" 16. A name put in the middle shifts the numbers after it, and the
// cases there must follow.
int function_of(std::string_view name) {
    for (std::size_t i = 0; i < std::size(functions); ++i)
        if (same_word(name, functions[i]))
            return static_cast<int>(i);
    return -1;
}

// The double's bits travel in the integer field, so that a term needs no second one. Only real_of
// may read them back: 1.0 seen as an integer would be $3ff0000000000000.
term real_term(double x) {
    term t{term_kind::real, 0, 0};
    std::memcpy(&t.value, &x, sizeof x);
    return t;
}

double real_of(const term &t) {
    double x;
    std::memcpy(&x, &t.value, sizeof x);
    return x;
}

// A recursive descent parser that emits postfix: each method appends the terms of what it read,
// operands before their operator, so "1+2*3" becomes 1 2 3 * +. The methods return false once
// reason is set, and the terms appended until then stay in the pool. No step skips blanks.
struct reader {
    std::string_view src; // the expression
    std::size_t at;
    term_pool &pool;
    text &reason;
    namer &names;

    bool fail(const text &why) {
        reason = why;
        return false;
    }

    char peek(std::size_t ahead = 0) const {
        // Past the end it gives '\0', so the methods can look ahead without checking the length.
        return at + ahead < src.size() ? src[at + ahead] : '\0';
    }

    bool at_end_of_term() const {
        return at >= src.size() || src[at] == ')';
    }

    // The level of the binary operator that stands here, -1 where none
    // does, with its code and length.
    int operator_here(char &op, std::size_t &length) const {
        const char c = peek();
        // strchr also finds the terminator of its string, so '\0' has to be ruled out first.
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
        // The right operand takes only tighter operators, which makes equal levels group to the
        // left: in "8-4-2" the inner call gets level 9, reads 4 and stops at the second "-",
        // giving 8 4 - 2 -, which is 2. At the end operator_here returns -1, below any lowest, and
        // the loop ends.
        for (int level; (level = operator_here(op, length)) >= lowest;) {
            at += length;
            if (!binary(level + 1))
                return false;
            pool.push_back({term_kind::binary, op, 0});
        }
        return true;
    }

    bool unary() {
        const char c = peek();
        if (c == '<' || c == '>') { // the low or high byte of all that follows
            ++at;
            // Level 0 lets the operand run on through the loosest operators: "<$12ff+1" is the low
            // byte of $1300, 0, and not $ff + 1.
            if (!binary(0))
                return false;
            pool.push_back({term_kind::unary, c, 0});
            return true;
        }
        if (c == '-' || c == '+') {
            // A run of signs up to the end or a ")" is an anonymous label, its length kept as the
            // term's value: "--" gives '-' with 2. With anything else after the run, one "-" is
            // taken as a negation and unary reads the rest, so "--5" is 5.
            std::size_t n = 0;
            while (peek(n) == c)
                ++n;
            const std::size_t after = at + n;
            if (after >= src.size() || src[after] == ')') {
                pool.push_back({term_kind::anonymous, c, static_cast<std::int64_t>(n)});
                at = after;
                return true;
            }
            if (c == '+')
                return fail("there is no unary plus; \"+\" alone is an anonymous label");
            ++at;
            if (!unary())
                return false;
            pool.push_back({term_kind::unary, '-', 0});
            return true;
        }
        if (c == '~' || c == '!') { // bitwise and logical not
            ++at;
            if (!unary())
                return false;
            pool.push_back({term_kind::unary, c, 0});
            return true;
        }
        return primary();
    }

    // Hex and binary numbers have at most most_digits digits; a decimal one
    // any number of them, up to the value $ffffffff.
    bool number(int base, std::size_t most_digits) {
        const std::size_t start = at;
        std::int64_t n = 0;
        std::size_t digits = 0;
        for (; continues_name(peek()); ++at, ++digits) {
            const int v = digit_value(peek());
            if (v >= base || digits == most_digits)
                return fail(bad_number);
            // Once past $ffffffff, n stops growing, so a decimal number of any length cannot
            // overflow it; the test after the loop then refuses it. 4294967295 passes, 4294967296
            // does not.
            n = n > 0xffffffff ? n : n * base + v;
        }
        if (digits == 0 || (base == 10 && n > 0xffffffff))
            return fail(bad_number);
        if (base == 10 && peek() == '.' && peek(1) >= '0' && peek(1) <= '9') {
            // The digits, the point and the digits after it, as the C
            // library's nearest double, which is what the assemblers make of
            // them (the tool sets no locale: the point is ".").
            std::size_t end = at + 1;
            while (end < src.size() && src[end] >= '0' && src[end] <= '9')
                ++end;
            // strtod needs a terminated string, which a view into the source is not, hence the
            // copy.
            const text written(src.substr(start, end - start));
            at = end;
            pool.push_back(real_term(std::strtod(written.c_str(), nullptr)));
            return true;
        }
        pool.push_back({term_kind::number, 0, n});
        return true;
    }

    bool primary() {
        const char c = peek();
        if (c == ':' && (peek(1) == '-' || peek(1) == '+')) { // ca65's ":-", ":+", ":--"
            std::size_t n = 2;
            while (peek(n) == peek(1))
                ++n;
            // n counts the colon as well, so ":--" has n = 3 and stores 2.
            pool.push_back({term_kind::unnamed, peek(1), static_cast<std::int64_t>(n - 1)});
            at += n;
            return true;
        }
        // A multiplication sign never gets here, as operator_here takes it after an operand: "**2"
        // is the address here times 2.
        if (c == '*') { // where a term stands, "*" is the address here
            ++at;
            pool.push_back({term_kind::here, 0, 0});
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
        // After an operand "%" is the remainder, here it opens a binary number: "5%%10" is 5
        // modulo 2, which is 1.
        if (c == '%') {
            ++at;
            return number(2, 32);
        }
        if (c >= '0' && c <= '9')
            return number(10, std::string_view::npos);
        if (c == '\'') {
            if (at + 1 >= src.size())
                return fail("a character constant needs its character");
            // The cast keeps the byte in 0 to 255. The closing quote may be left out: "'a" and
            // "'a'" both give 97.
            pool.push_back({term_kind::number, 0, static_cast<unsigned char>(src[at + 1])});
            at += 2;
            if (peek() == '\'')
                ++at;
            return true;
        }
        // A name, a local one's "." or "@" with a letter or "_" after it.
        const bool local = c == '.' || c == '@';
        if (starts_name(c) && (!local || letters(peek(1)) || peek(1) == '_')) {
            std::size_t n = 1;
            while (continues_name(peek(n)))
                ++n;
            // Only a "(" directly after the name makes it a function, so a label may be called
            // "sin" as well.
            const int f = peek(n) == '(' ? function_of(src.substr(at, n)) : -1;
            if (f >= 0) { // a function of the value in its parentheses
                at += n;
                // primary reads the parentheses and nothing beyond them, so in "abs(2)-3" the
                // function applies to 2 alone.
                if (!primary())
                    return false;
                pool.push_back({term_kind::function, static_cast<char>(f), 0});
                return true;
            }
            // The "." test leaves "pi.x" to be read as a label in a scope. By itself the word is
            // always the constant, never a label.
            if (n == 2 && peek(n) != '.' && same_word(src.substr(at, n), "pi")) {
                at += n;
                pool.push_back(real_term(real::pi));
                return true;
            }
            // A scope's label from outside it: NAME.LABEL.
            while (continues_name(peek(n)) ||
                   (peek(n) == '.' && (is_letter(peek(n + 1)) || peek(n + 1) == '_')))
                ++n;
            pool.push_back({term_kind::name, 0, names.number_of(src.substr(at, n))});
            at += n;
            return true;
        }
        return fail(unknown_character(c));
    }

    static text unknown_character(char c) {
        return "an unknown character " + quoted_character(c);
    }
};

} // namespace

// The source must be one whole expression: anything left after it is an error. When this returns
// true, at least one term was appended, so pool[e.first] exists and source[0] can be read.
bool read_expression(std::string_view source, term_pool &pool, expression &e, text &reason,
                     namer &names) {
    e = expression{};
    e.first = static_cast<std::uint32_t>(pool.size());
    reader r{source, 0, pool, reason, names};
    if (!r.binary(0))
        return false;
    if (r.at < source.size()) {
        if (source[r.at] == ')')
            return r.fail("unbalanced parentheses");
        const char c = source[r.at];
        // These characters could begin or continue an operand, so two operands stand side by side,
        // as in "2$10"; the message quotes at most 16 characters from there.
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
        // Hex and binary numbers go by the digits written, not by the value: "$12" has the zero
        // page form, "$0012" does not, though both are 18. A decimal number has no such width and
        // goes by its value, up to 255.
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

// Sums, differences and products are done on the unsigned copies, where overflow wraps by the
// language's rules. "||" and "&&" get both sides already computed, so nothing is short-circuited.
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
        // C++ leaves a shift by a negative count or by 64 and more undefined, so such counts get a
        // result of their own: 0 here, and for ">>" what is left when every bit has gone, -1 or 0
        // by the sign.
        return b < 0 || b > 63 ? 0 : wrap(ua << b);
    case 'r':
        if (b < 0 || b > 63)
            return a < 0 ? -1 : 0;
        // For -8 >> 1: the complement is 7, shifted 3, and its complement -4.
        return a < 0 ? ~(~a >> b) : a >> b; // a negative value as its complement, defined
    case '+':
        return wrap(ua + ub);
    case '-':
        return wrap(ua - ub);
    case '*':
        return wrap(ua * ub);
    case '/': // the divisor known not to be 0
        // The lowest 64-bit number divided by -1 does not fit and would be undefined; negating it
        // unsigned wraps instead. The remainder by -1 is 0 for the same reason.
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

// A real value made whole as the valuer says, within the range of a number.
std::int64_t whole(double x, bool down) {
    // Written as a negated "within" so that NaN, for which both comparisons are false, gives 0
    // too. The bounds lie just inside the 64-bit range, beyond which the conversion is undefined.
    // -1.5 becomes -2 rounded down, -1 otherwise.
    if (!(x > -9e18 && x < 9e18))
        return 0;
    return static_cast<std::int64_t>(down ? real::floor(x) : real::trunc(x));
}

operand whole_value(bool known, std::int64_t n) {
    return {known, false, n, 0};
}

// Carries the real value and its whole part together, so that steps working on whole numbers can
// take number straight away.
operand real_value(bool known, double x, bool down) {
    return {known, true, whole(x, down), x};
}

double as_real(const operand &a) {
    return a.is_real ? a.real : static_cast<double>(a.number);
}

// The cases are places in the list functions, with two numbers where it has two spellings, such as
// 3 and 4 for "arcsin" and "asin". An unknown argument is computed all the same; its known flag
// marks the result as unknown.
operand function_value(int f, const operand &a, bool down) {
    const double x = as_real(a);
    switch (f) {
    case 0:
        return real_value(a.known, real::sin(x), down);
    case 1:
        return real_value(a.known, real::cos(x), down);
    case 2:
        return real_value(a.known, real::tan(x), down);
    case 3:
    case 4:
        return real_value(a.known, real::asin(x), down);
    case 5:
    case 6:
        return real_value(a.known, real::acos(x), down);
    case 7:
    case 8:
        return real_value(a.known, real::atan(x), down);
    case 9: // int: the whole part, toward zero
        return whole_value(a.known, whole(x, false));
    case 10:
        return real_value(a.known, x, down);
    case 11:
        return whole_value(a.known, whole(real::floor(x), down));
    case 12:
        return whole_value(a.known, whole(real::ceil(x), down));
    case 13:
        return whole_value(a.known, whole(real::round(x), down));
    case 14:
        return a.is_real ? real_value(a.known, (x < 0 ? -x : x), down)
                         : whole_value(a.known, a.number < 0
                                                    ? wrap(0 - static_cast<std::uint64_t>(a.number))
                                                    : a.number);
    case 15:
        return real_value(a.known, real::sqrt(x), down);
    default: // 64tass's rad: degrees as radians
        return real_value(a.known, x * 3.14159265358979323846 / 180, down);
    }
}

// A binary operator on values one of which is real: arithmetic and
// comparisons on the reals, the rest on their whole parts.
operand real_binary(char op, const operand &a, const operand &b, bool down) {
    const bool known = a.known && b.known;
    const double x = as_real(a), y = as_real(b);
    switch (op) {
    case '+':
        return real_value(known, x + y, down);
    case '-':
        return real_value(known, x - y, down);
    case '*':
        return real_value(known, x * y, down);
    case '/':
        // value_of refuses a known zero divisor before it calls this, so a zero here belongs to a
        // value not yet known, and the 0 is a placeholder.
        return real_value(known, y == 0 ? 0 : x / y, down);
    case 'e':
        return whole_value(known, x == y);
    case 'n':
        return whole_value(known, x != y);
    case '<':
        return whole_value(known, x < y);
    case '>':
        return whole_value(known, x > y);
    case 'L':
        return whole_value(known, x <= y);
    case 'G':
        return whole_value(known, x >= y);
    default:
        return whole_value(known, known ? apply(op, whole(x, down), whole(y, down)) : 0);
    }
}

} // namespace

// False means an error, with reason set. A value that is not known yet is no error: the result is
// true with result.known false. The stack is the caller's working space; what it held is
// discarded.
bool value_of(const expression &e, const term_pool &pool, valuer &v, std::vector<operand> &stack,
              value &result, text &reason) {
    if (e.count == 1 && pool[e.first].kind == term_kind::number) { // most are
        result = {true, pool[e.first].value};
        return true;
    }
    if (e.count == 1 && pool[e.first].kind == term_kind::name) { // most of the rest
        result = v.of_name(pool[e.first]);
        return true;
    }
    stack.clear();
    // Operands push one entry, a function or unary operator replaces the top one, and a binary
    // operator turns two into one, so a single entry remains. For "<$1234+1" the stack goes $1234,
    // then $1234 1, then $1235, then $35.
    for (std::uint32_t i = e.first; i < e.first + e.count; ++i) {
        const term &t = pool[i];
        switch (t.kind) {
        case term_kind::number:
            stack.push_back(whole_value(true, t.value));
            break;
        case term_kind::name: {
            const value named = v.of_name(t);
            stack.push_back(whole_value(named.known, named.number));
            break;
        }
        case term_kind::here:
            stack.push_back(whole_value(true, v.here()));
            break;
        case term_kind::real:
            stack.push_back(real_value(true, real_of(t), v.rounds_down()));
            break;
        case term_kind::function:
            stack.back() = function_value(t.op, stack.back(), v.rounds_down());
            break;
        case term_kind::anonymous:
        case term_kind::unnamed: {
            const value label = v.of_anonymous(t);
            stack.push_back(whole_value(label.known, label.number));
            break;
        }
        case term_kind::unary: {
            operand &a = stack.back();
            if (a.is_real && t.op == '-') {
                a = real_value(a.known, -a.real, v.rounds_down());
                break;
            }
            // Apart from the minus handled above, unary operators work on the whole part, already
            // in number: "<300.7" is 300 & $ff, which is 44.
            a.is_real = false;
            a.number = t.op == '-'   ? wrap(0 - static_cast<std::uint64_t>(a.number))
                       : t.op == '<' ? a.number & 0xff
                       : t.op == '>' ? (a.number >> 8) & 0xff
                       : t.op == '~' ? ~a.number
                                     : a.number == 0;
            break;
        }
        case term_kind::binary: {
            // The right operand was pushed last and so is on top. It is copied because pop_back
            // ends the life of the entry.
            const operand b = stack.back();
            stack.pop_back();
            operand &a = stack.back();
            // Only a known zero is an error. An unknown divisor may hold 0 for now, and its result
            // just stays unknown.
            if ((t.op == '/' || t.op == '%') && b.known && as_real(b) == 0) {
                reason = "a division by zero";
                return false;
            }
            if (a.is_real || b.is_real)
                a = real_binary(t.op, a, b, v.rounds_down());
            else
                a = whole_value(a.known && b.known,
                                a.known && b.known ? apply(t.op, a.number, b.number) : 0);
            break;
        }
        }
    }
    // The number handed on is the whole part even for a real value; the third field tells that it
    // came from one.
    result = {stack.back().known, stack.back().number, stack.back().is_real};
    return true;
}
