// The value of a digit, in the bases up to 16 that numbers are written in.
#pragma once

// Its letters in either case; 16, more than any base, for any other
// character.
inline int digit_value(char c) {
    const char d = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : 16;
}
