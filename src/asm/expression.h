// The expressions of an operand or a data list: read once into postfix
// order, then valued in each pass with the names as they then stand.
#pragma once

#include <cstdint>
#include <string_view>

#include "text.h"
#include <vector>

enum class term_kind : std::uint8_t {
    number,    // value
    name,      // value: the name's number, as the namer of the expression gave it
    here,      // "*", the address of the piece's first byte
    anonymous, // op: "-" or "+", value: how many of them (ACME's and 64tass's "--", "+")
    unnamed,   // ca65's ":" and one or more "-" or "+": op and value as for anonymous
    real,      // value: the bits of a double, a number with a fraction ("1.5", pi)
    function,  // op: the function of the value before it, as functions lists them
    unary,     // op: '-' negation, '<' low byte, '>' high byte, '~' and '!' not
    binary,    // op: o (||) a (&&) | ^ & e (==) n (!=) < > L (<=) G (>=) l (<<) r (>>) + - * / %
};

struct term {
    term_kind kind;
    char op;
    std::int64_t value;
};

// All the terms of a source's expressions, one after the other.
using term_pool = std::vector<term>;

// An expression: its terms in the pool, in postfix order.
struct expression {
    std::uint32_t first = 0;
    std::uint32_t count = 0; // 0: none given
    // A lone number: whether its form is that of a zero-page address ("$12",
    // "%1", "255") or of an absolute one ("$0012", "256").
    bool lone_number = false;
    bool zero_page_form = false;
};

// What the names of an expression stand for, asked of whoever reads it: a
// number for each, which its terms keep.
struct namer {
    virtual std::int64_t number_of(std::string_view name) = 0;

  protected:
    ~namer() = default;
};

// Reads the text, from which the blanks outside quotes are gone, as one
// expression, its terms added to the pool. False with the reason when it is
// malformed.
bool read_expression(std::string_view source, term_pool &pool, expression &e, text &reason,
                     namer &names);

// A value as far as it is known: a name not yet defined leaves it unknown.
struct value {
    bool known;
    std::int64_t number;
    bool real = false; // made whole from a value with a fraction
};

// An entry of the stack an expression is valued on: a value, which may have
// a fraction while the expression is worked out.
struct operand {
    bool known;
    bool is_real;
    std::int64_t number; // a real value's whole part, as the source's assembler takes it
    double real;
};

// What an expression's terms stand for, asked of whoever values it.
struct valuer {
    // A name's term, its number in value.
    virtual value of_name(const term &name) = 0;
    // An anonymous or unnamed label's term.
    virtual value of_anonymous(const term &signs) = 0;
    virtual std::int64_t here() = 0;
    // How a real value becomes whole: 64tass rounds down, ACME toward zero.
    virtual bool rounds_down() const {
        return false;
    }

  protected:
    ~valuer() = default;
};

// The expression's value, worked out on the stack given. False with the
// reason for a division by zero.
bool value_of(const expression &e, const term_pool &pool, valuer &v, std::vector<operand> &stack,
              value &result, text &reason);

// The characters of names: a name starts with a letter or "_", then
// letters, digits and "_"; a local name starts with "." or "@" (or "_").
// ASCII letters alone, whatever the locale.
inline constexpr char_set letters = set_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
inline constexpr char_set name_starts =
    set_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_.@");
inline constexpr char_set name_continues =
    set_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");

// Whether a name may start with the character, and continue with it.
inline bool starts_name(char c) {
    return name_starts(c);
}
inline bool continues_name(char c) {
    return name_continues(c);
}
bool is_name(std::string_view word);
bool is_local_name(std::string_view name);

// A character as a message shows it: "c", or \x01 for one that is no
// printable ASCII.
text quoted_character(char c);

// The reason a malformed number gives.
inline constexpr char bad_number[] =
    "a bad number: \"$\" and 1 to 8 hex digits, \"%\" and 1 to 32 binary digits, or a decimal "
    "number up to 4294967295";
