// The table from a name, in the stretch of local names it belongs to, to
// its symbol's number: open addressing in one vector, the names themselves
// staying where the source holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// A name and its stretch: 0 for a global name.
using symbol_key = std::pair<int, std::string_view>;

struct symbol_table {
    struct slot {
        std::string_view name;
        int scope = 0;
        int number = -1; // -1: the name has none (an empty slot, or one taken back)
        std::uint32_t hash = 0;
        bool used = false;
    };
    std::vector<slot> slots; // a power of two of them, at most half used
    std::size_t used = 0;

    // The number of key, or -1.
    int find(const symbol_key &key) const;
    // The number of key, given number where it has none; and whether it was given.
    std::pair<int, bool> add(const symbol_key &key, int number);
    // Gives key number, or takes its number back with -1.
    void set(const symbol_key &key, int number);
    // Makes room for n names more.
    void reserve(std::size_t n);
};
