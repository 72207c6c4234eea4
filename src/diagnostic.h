// The one way busgraf reports a fault: a line on standard error that says
// where it lies, what was typed and what is wrong.
#pragma once

#include <string_view>

// Writes "busgraf: ", before, what was typed (escaped), after and a line
// break. What was typed shows at most 64 of its bytes, then "...". Every byte
// that is not part of well-formed UTF-8, every control character (C0, DEL
// and C1, raw or encoded) shows as \xHH and a backslash as \\, so that
// nothing typed can act on the terminal or be mistaken for another text.
void diagnose(const char *before, std::string_view typed, const char *after);

// The same, with nothing typed.
inline void diagnose(const char *what) {
    diagnose(what, std::string_view(), "");
}
