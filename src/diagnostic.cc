/*
 * Writes one line to standard error: a fixed prefix, the caller's two texts as they are, and the
 * typed text between them. Only that middle part goes through put_escaped, which asks sequence_at
 * how long each character is and is_control whether it must show as hex.
 */
#include "diagnostic.h"

#include <algorithm>
#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at t[i], or 0 when there is
// none there.
std::size_t sequence_at(std::string_view t, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    // False past the end of the text, so a sequence cut short there counts as malformed.
    auto continues = [&](std::size_t k, unsigned char low, unsigned char high) {
        if (i + k >= t.size())
            return false;
        const unsigned char b = static_cast<unsigned char>(t[i + k]);
        return b >= low && b <= high;
    };
    if (c < 0x80)
        return 1;
    if (c >= 0xc2 && c <= 0xdf)
        return continues(1, 0x80, 0xbf) ? 2 : 0;
    if (c >= 0xe0 && c <= 0xef) {
        // After 0xe0 a lower second byte would make an overlong form, after 0xed a higher one a
        // surrogate: ed a0 80 gives 0.
        const unsigned char low = c == 0xe0 ? 0xa0 : 0x80, high = c == 0xed ? 0x9f : 0xbf;
        return continues(1, low, high) && continues(2, 0x80, 0xbf) ? 3 : 0;
    }
    if (c >= 0xf0 && c <= 0xf4) {
        const unsigned char low = c == 0xf0 ? 0x90 : 0x80, high = c == 0xf4 ? 0x8f : 0xbf;
        return continues(1, low, high) && continues(2, 0x80, 0xbf) && continues(3, 0x80, 0xbf) ? 4
                                                                                               : 0;
    }
    return 0;
}

bool is_control(std::string_view t, std::size_t i, std::size_t length) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (length == 1)
        return c < 0x20 || c == 0x7f;
    return length == 2 && c == 0xc2 && static_cast<unsigned char>(t[i + 1]) <= 0x9f; // C1
}

void put_escaped(std::string_view typed) {
    if (typed.empty())
        return;
    const std::size_t shown = 64;
    const std::size_t end = std::min(typed.size(), shown);
    for (std::size_t i = 0; i < end;) {
        // Measured on the whole text, not the cut one: a three-byte character at 63 gets its true
        // length, and 63 + 3 > 64 then ends the loop below.
        std::size_t length = sequence_at(typed, i);
        if (length == 0 || is_control(typed, i, length)) {
            // A malformed byte goes alone, so that the next one is tried as a fresh start.
            const std::size_t n = length == 0 ? 1 : length;
            for (std::size_t k = 0; k < n; ++k)
                std::fprintf(stderr, "\\x%02x", static_cast<unsigned char>(typed[i + k]));
            i += n;
        } else if (typed[i] == '\\') {
            std::fputs("\\\\", stderr);
            ++i;
        } else if (i + length > end) { // a character the cut would split
            break;
        } else {
            std::fwrite(typed.data() + i, 1, length, stderr);
            i += length;
        }
    }
    if (typed.size() > shown)
        std::fputs("...", stderr);
}

} // namespace

void diagnose(const char *before, std::string_view typed, const char *after) {
    std::fputs("busgraf: ", stderr);
    std::fputs(before, stderr);
    put_escaped(typed);
    std::fputs(after, stderr);
    std::fputc('\n', stderr);
}
