// The directives: those busgraf reads, each with its spellings, and those
// of the other assemblers by name, for telling one that busgraf does not
// read from a label.
#pragma once

#include <string_view>

#include "asm/encoding.h"
#include "asm/statement.h"

// The directives, each with its spellings: of a data list, the bytes of
// each value and how its strings are encoded (64tass's own follow .enc).
struct directive {
    char spellings[6][10];
    assembly::statement_kind kind;
    int width;
    assembly::variant form;
    encoding text_as;
    bool by_table; // !text: by the table !convtab sets
};

// Whether a word is written as a directive: "." or "!" first.
bool is_directive_word(std::string_view w);

// The directive a word spells, in any letter case; nullptr where it spells
// none.
const directive *find_directive(std::string_view w);

// Whether the word is ".NAME" with NAME a directive of 64tass, ca65 or
// KickAssembler, or "#NAME" with NAME one of KickAssembler's preprocessor,
// in any letter case.
bool names_a_directive(std::string_view word);
