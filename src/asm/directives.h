// The directives of the other assemblers by name, for telling one that
// busgraf does not read from a label.
#pragma once

#include <string_view>

// Whether the word is ".NAME" with NAME a directive of 64tass, ca65 or
// KickAssembler, or "#NAME" with NAME one of KickAssembler's preprocessor,
// in any letter case.
bool names_a_directive(std::string_view word);
