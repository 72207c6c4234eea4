// A source's statements: what every one has (where it stands, its label,
// what each pass makes of it), and the record of each kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text.h"

#include "asm/encoding.h"
#include "asm/expression.h"
#include "cpu/opcodes.h"

namespace assembly {

enum class statement_kind : std::uint8_t {
    none,            // a label alone, a !zone, what changes no byte
    instruction,     // instruction_statement
    constant,        // constant_statement: NAME = VALUE, and a name set again
    origin,          // origin_statement: * = ADDRESS, .org
    data,            // data_statement: a list of values and texts
    fill,            // data_statement: a count and a byte
    skip,            // data_statement: a gap of a count
    align,           // data_statement: to a multiple, or where ACME's mask meets its value
    error_message,   // data_statement: ends the reading with its text
    warning_message, // data_statement: its text to standard error
    bytes,           // bytes_statement: bytes known as they are read
    binary,          // binary_statement: a file's bytes
    logical_start,   // logical_statement: the code after it runs at its address
    logical_end,     // the code after it runs where it lies again
    include,         // a file read in its place
    zone,            // local names anew from here
    tass_encoding,   // .enc NAME: 64tass's strings from here
    acme_encoding,   // !convtab NAME: ACME's !text from here
    imported,        // data_statement: ca65's .import NAMES, each defined in the source
    feature,         // ca65's .feature NAMES, read as it stands
    section_place,   // 64tass's .dsection NAME: where the section's parts go
    segment,         // ca65's .segment "NAME", .code, .rodata, .data, .bss, .zeropage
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

// What every statement has. detail is where the record of its kind stands
// in that kind's list.
struct statement {
    std::string_view source; // the piece, without the blanks around it
    long line = 0;           // in its file, from 1; 0 in a --code text
    // Set by each pass:
    std::int64_t address = 0;
    std::int64_t size = 0;
    std::uint32_t number = 0;     // the instruction's, or the next one's
    int file = 0;                 // the file it stands in: 0 the source, then each include
    int column = 0;               // where its text starts in its line, from 1
    int scope = 0;                // the stretch of local names it stands in
    int call = 0;                 // the macro's call it stands in, 0 outside any
    int anonymous = -1;           // its anonymous label, if it has one
    int symbol = -1;              // the number of its label's or its constant's name
    std::uint32_t label_part = 0; // how much of its words' text the label takes
    std::uint32_t detail = 0;
    statement_kind kind = statement_kind::none;
    bool labelled = false;    // its symbol is its label's
    bool rounds_down = false; // a real value becomes whole as 64tass has it, not ACME
    bool no_bytes = false;    // in a segment the program file leaves out (ca65's BSS)
};

struct instruction_statement {
    mnemonic_id mnemonic = mnemonic_id::NOP;
    operand_form form = operand_form::none;
    bool has_operand = false; // its value is looked at
    bool taken = false, cross = false;
    std::uint8_t forced = 0;               // its operand's size: 1 zero page, 2 absolute
    address_mode mode = address_mode::imp; // the fixed mode, or the zero-page one of direct
    address_mode absolute = address_mode::abs;
    expression value;
    std::uint32_t code_from = 0; // where its words start in its statement's text
    bool spaced = false;         // they stand one blank apart there
};

// NAME = VALUE, and a name set again (!set, .var, a loop's variable).
struct constant_statement {
    std::string_view name;
    expression value;
};

struct origin_statement {
    expression value;
    std::int64_t before = 0; // "*" in its value: the address before it
};

// !pseudopc ADDR {, .logical ADDR: the address the code after it runs at.
struct logical_statement {
    expression value;
    std::int64_t lies = 0; // the address it lies at, set by each pass
};

struct data_item {
    std::string_view string; // a string's text, inside the quotes
    expression value;
    bool is_string = false;
    // format("...", values): the string it makes, its values the items after it.
    bool is_format = false;
    bool is_argument = false; // a value of the format(...) before it
    bool is_unset = false;    // 64tass's "?": room for a value, no bytes written
};

// A data list's values, how its strings are encoded, and what sets its
// directive apart (a message: whether its first item is its condition);
// .fill's, !skip's and .align's values.
struct data_statement {
    std::uint8_t width = 1; // of each value, in bytes
    variant shape = variant::none;
    encoding text_as = encoding::raw;
    bool strict = false;                // a character without a byte in the encoding is a fault
    std::uint32_t first = 0, count = 0; // its items in the list of every data item
    std::int64_t fixed_size = -1;       // where no format(...) makes it vary
};

// !hex's bytes, and a list of values that the reading knows as bytes: its
// bytes in the list of every such byte.
struct bytes_statement {
    std::size_t first = 0;
    std::uint32_t count = 0; // at most 65536, with those of one more piece
};

// .binary "F"[, SKIP[, LENGTH]], !binary "F"[, LENGTH[, SKIP]]: the file's
// bytes, and the values given (count 0: none).
struct binary_statement {
    std::vector<std::uint8_t> bytes;
    expression skip, length;
    bool pads = false; // past the file's end with zeros, as ACME does
};

} // namespace assembly
