#include "asm/symbol_table.h"

#include <numeric>

namespace {

// FNV-1a over the stretch and the name's bytes: names are short.
std::uint32_t hash_of(const symbol_key &key) {
    return std::accumulate(
        key.second.begin(), key.second.end(), 2166136261u ^ static_cast<std::uint32_t>(key.first),
        [](std::uint32_t h, char c) { return (h ^ static_cast<unsigned char>(c)) * 16777619u; });
}

// Where key's slot is, or the empty one where it would go: the slots from
// its hash on, in turn. There is an empty slot, as at most half are used.
std::size_t index_of(const std::vector<symbol_table::slot> &slots, const symbol_key &key,
                     std::uint32_t hash) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const symbol_table::slot &s = slots[i];
        if (!s.used || (s.hash == hash && s.scope == key.first && s.name == key.second))
            return i;
    }
}

} // namespace

void symbol_table::reserve(std::size_t n) {
    if (2 * (used + n) <= slots.size())
        return;
    std::size_t size = 16;
    while (size < 2 * (used + n))
        size *= 2;
    std::vector<slot> old(size);
    old.swap(slots);
    for (const slot &s : old)
        if (s.used)
            slots[index_of(slots, {s.scope, s.name}, s.hash)] = s;
}

int symbol_table::find(const symbol_key &key) const {
    return slots.empty() ? -1 : slots[index_of(slots, key, hash_of(key))].number;
}

std::pair<int, bool> symbol_table::add(const symbol_key &key, int number) {
    reserve(1);
    const std::uint32_t hash = hash_of(key);
    slot &s = slots[index_of(slots, key, hash)];
    if (s.number >= 0)
        return {s.number, false};
    if (!s.used)
        ++used;
    s = {key.second, key.first, number, hash, true};
    return {number, true};
}

void symbol_table::set(const symbol_key &key, int number) {
    if (number >= 0 && add(key, number).second)
        return;
    if (slots.empty())
        return;
    slot &s = slots[index_of(slots, key, hash_of(key))];
    if (s.used)
        s.number = number;
}
