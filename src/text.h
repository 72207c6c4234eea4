// The tool's strings: std::basic_string with an allocator of its own, and
// sets of characters.
#pragma once

#include <memory>
#include <string>

// The standard allocator under another name. The C++ runtime holds
// std::string's members ready-made, built with exceptions, so that linking
// them in brings its whole exception machinery: thread-local data (a second
// NEEDED entry) and an allocation at start-up, on every chart. A string of
// another allocator is made from the headers, within the tool.
template <typename T> struct text_allocator : std::allocator<T> {
    template <typename U> struct rebind { using other = text_allocator<U>; };
    text_allocator() = default;
    // Implicit, as the standard's allocators convert to their rebound kinds.
    // cppcheck-suppress noExplicitConstructor
    template <typename U> text_allocator(const text_allocator<U> &) {}
};

using text = std::basic_string<char, std::char_traits<char>, text_allocator<char>>;

// A letter in lower case, ASCII alone whatever the locale; any other
// character as it is.
inline char lower_case(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A set of characters, each looked up at once.
struct char_set {
    bool has[256];
    bool operator()(char c) const {
        return has[static_cast<unsigned char>(c)];
    }
};

constexpr char_set set_of(const char *chars) {
    char_set set{};
    for (; *chars != '\0'; ++chars)
        set.has[static_cast<unsigned char>(*chars)] = true;
    return set;
}
