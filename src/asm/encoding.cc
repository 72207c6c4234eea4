#include "asm/encoding.h"

namespace {

bool is_upper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}

bool is_lower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}

// ASCII's letters to PETSCII's: lower case to $41-$5a, upper case to
// $c1-$da.
unsigned char petscii_of(unsigned char c) {
    return is_lower(c) ? c - 0x20 : is_upper(c) ? c + 0x80 : c;
}

// ASCII to screen codes as ACME's !scr has them: "@" and "[" to "_" to
// $00 and $1b-$1f, "`" to $40, lower case to $01-$1a; upper case and the
// rest as typed.
unsigned char screen_of(unsigned char c) {
    if (c == '@' || (c >= '[' && c <= '_'))
        return c - 0x40;
    if (c == '`')
        return 0x40;
    return is_lower(c) ? c - 0x60 : c;
}

// A PETSCII byte's screen code.
unsigned char screen_of_petscii(unsigned char c) {
    if (c == 0xff)
        return 0x5e;
    switch (c >> 5) {
    case 0: // $00-$1f: reversed
        return c + 0x80;
    case 1: // $20-$3f
        return c;
    case 2: // $40-$5f
    case 5: // $a0-$bf
        return c - 0x40;
    case 3: // $60-$7f
        return c - 0x20;
    case 4: // $80-$9f
        return c + 0x40;
    default: // $c0-$fe
        return c - 0x80;
    }
}

} // namespace

bool encode_character(encoding e, bool strict, unsigned char c, unsigned char &byte) {
    const bool in_table =
        c >= 0x20 && c < 0x7f && c != '\\' && c != '^' && c != '_' && c != '`' && c < '{';
    if (strict && (e == encoding::petscii || e == encoding::screen) && !in_table)
        return false;
    switch (e) {
    case encoding::raw:
        byte = c;
        break;
    case encoding::petscii:
        byte = petscii_of(c);
        break;
    case encoding::screen:
        byte = screen_of(c);
        break;
    case encoding::screen_of_raw:
        byte = screen_of_petscii(c);
        break;
    }
    return true;
}
