// Where parts of a source go once the whole of it is read: 64tass's
// sections, where .dsection places them, and ca65's segments, laid out as
// ld65 -t c64 lays them out.

#include <algorithm>

#include "asm/assembly.h"

namespace assembly {

namespace {

// ld65's C64 layout (-t c64): each segment where it goes, from an address or
// after the one before, in the program file or not.
struct segment_place {
    char name[9];
    int origin; // -1: after the segment before
    bool in_file;
};
const segment_place c64_layout[] = {
    {"ZEROPAGE", 0x0002, false},
    {"LOADADDR", 0x07ff, false},
    {"EXEHDR",   0x0801, true },
    {"STARTUP",  -1,     true },
    {"LOWCODE",  -1,     true },
    {"CODE",     -1,     true },
    {"RODATA",   -1,     true },
    {"DATA",     -1,     true },
    {"INIT",     -1,     true },
    {"ONCE",     -1,     true },
    {"BSS",      -1,     false},
};

// The BASIC line of -t c64's EXEHDR: 800 SYS 2061, which the code after it
// starts at ($080d); 800 is the line number cc65 2.19's ca65 gives it.
const char basic_stub[] = ".byte $0b, $08, $20, $03, $9e, $32, $30, $36, $31, $00, $00, $00";

// ca65's segments by their short directives.
const char *segment_named(std::string_view word) {
    const char *const names[][2] = {
        {"code",     "CODE"    },
        {"rodata",   "RODATA"  },
        {"data",     "DATA"    },
        {"bss",      "BSS"     },
        {"zeropage", "ZEROPAGE"},
    };
    const auto found = std::find_if(std::begin(names), std::end(names),
                                    [word](const auto &n) { return same_word(word, n[0]); });
    return found == std::end(names) ? nullptr : (*found)[1];
}

} // namespace

bool assembler::place_sections() {
    if (section_parts.empty())
        return true;
    const auto unplaced =
        std::find_if(section_parts.begin(), section_parts.end(), [&](const auto &part) {
            return std::none_of(section_places.begin(), section_places.end(),
                                [&](const auto &place) { return place.first == part.name; });
        });
    if (unplaced != section_parts.end())
        return fail(unplaced->at,
                    "no .dsection places the section \"" + text(unplaced->name) + "\"");
    std::vector<bool> in_part(statements.size() + 1, false);
    for (const section_part &part : section_parts)
        for (std::size_t j = part.from; j < part.to; ++j)
            in_part[j] = true;
    std::vector<statement> placed;
    placed.reserve(statements.size());
    for (std::size_t j = 0; j <= statements.size(); ++j) {
        for (const auto &[name, at] : section_places)
            if (at == j)
                for (const section_part &part : section_parts)
                    if (part.name == name)
                        placed.insert(placed.end(),
                                      statements.begin() + static_cast<long>(part.from),
                                      statements.begin() + static_cast<long>(part.to));
        if (j < statements.size() && !in_part[j])
            placed.push_back(statements[j]);
    }
    statements = std::move(placed);
    return true;
}

bool assembler::switch_segment(const statement &s, std::string_view name) {
    const char *shorthand = segment_named(name);
    if (segment_now.empty()) // what stands before the first is in CODE, as in ca65
        segment_now = "CODE";
    segment_parts.push_back({segment_now, segment_from, statements.size(), segment_at});
    segment_now = shorthand ? std::string_view(shorthand) : name;
    segment_at = s;
    segment_from = statements.size();
    if (segment_now.empty())
        return fail(s, "a segment needs a name");
    return true;
}

std::size_t assembler::read_made(std::string_view source) {
    const std::size_t from = statements.size();
    piece_lists.push_back(split_pieces(keep(source), false));
    read_pieces(piece_lists.back(), 0, piece_lists.back().size(), 0);
    return from;
}

bool assembler::place_segments() {
    if (segment_now.empty())
        return true;
    segment_parts.push_back({segment_now, segment_from, statements.size(), segment_at});
    const auto unplaced =
        std::find_if(segment_parts.begin(), segment_parts.end(), [](const auto &part) {
            return std::none_of(std::begin(c64_layout), std::end(c64_layout),
                                [&](const segment_place &p) { return part.name == p.name; });
        });
    if (unplaced != segment_parts.end())
        return fail(unplaced->at, "the segment \"" + text(unplaced->name) +
                                      "\" has no place in ld65's C64 layout");
    const bool own_header = std::any_of(segment_parts.begin(), segment_parts.end(),
                                        [](const section_part &p) { return p.name == "EXEHDR"; });
    std::vector<section_part> order;
    for (const segment_place &place : c64_layout) {
        if (place.origin >= 0)
            order.push_back(
                {place.name, read_made("* = " + decimal(place.origin)), statements.size(), {}});
        if (place.name == std::string_view("EXEHDR") && !own_header)
            order.push_back({place.name, read_made(basic_stub), statements.size(), {}});
        for (const section_part &part : segment_parts)
            if (part.name == place.name) {
                for (std::size_t j = part.from; j < part.to; ++j)
                    statements[j].no_bytes = !place.in_file;
                order.push_back(part);
            }
    }
    std::vector<statement> placed;
    placed.reserve(statements.size());
    for (const section_part &part : order)
        placed.insert(placed.end(), statements.begin() + static_cast<long>(part.from),
                      statements.begin() + static_cast<long>(part.to));
    statements = std::move(placed);
    return true;
}

} // namespace assembly
