// The text encodings of ACME and 64tass: the byte a character of a string
// becomes.
#pragma once

enum class encoding : unsigned char {
    raw,           // as typed: ACME's !raw and !text, 64tass's "none"
    petscii,       // ACME's !pet, 64tass's "none" with --ascii
    screen,        // ACME's !scr, 64tass's "screen" with --ascii
    screen_of_raw, // 64tass's "screen": the typed byte taken as PETSCII
};

// The character's byte in the encoding; false where the encoding has no
// byte for it (64tass's tables of text in ASCII leave out ^ _ ` { | } ~,
// the control characters and the bytes past ASCII).
bool encode_character(encoding e, bool strict, unsigned char c, unsigned char &byte);
