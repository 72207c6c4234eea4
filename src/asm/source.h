// The source as text: its pieces, the words of a piece, the items of a
// list, with quotes and character constants kept whole.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "text.h"

struct piece {
    std::string_view text; // comments gone
    long line;
    int column;        // where its text starts in its line, from 1
    bool first_column; // the piece starts a line of a file with no blank before it
};

// Splits the source into pieces: a --code text at ";" and line breaks, a
// file at line breaks with ";" starting a comment; "//" starts one in both.
// Inside double quotes, and as the character of a character constant, ";"
// and "//" are characters. Where the text holds a brace, for ACME's blocks,
// a piece is cut after each "{" and before and after each "}" outside
// quotes, so that "{" ends the piece that opens a block and "}" stands alone.
std::vector<piece> split_pieces(std::string_view s, bool from_file);

// ca65's C comments, /* to */, where a line ".feature c_comments" declares
// them: the text with each blanked, its line breaks kept.
bool declares_c_comments(std::string_view s);
text blank_c_comments(std::string_view s);

// The blanks that part words, and those trimmed around a piece.
bool is_gap(char c);
bool is_blank(char c);

// Where the character constant that starts at i ends: its character, and a
// closing quote if one follows (the quote may be left out); or where a
// string in single quotes ends, where the next quote on the line is further.
std::size_t constant_end(std::string_view s, std::size_t i);

// The words of a piece, split at blanks outside quotes and character
// constants, into words.
void split_words(std::string_view t, std::vector<std::string_view> &words);

// The words from on, gap between them.
text join(const std::vector<std::string_view> &words, std::size_t from, const char *gap);

// The words from..to without the blanks between them, an operand, into s.
void operand_text(const std::vector<std::string_view> &words, std::size_t from, std::size_t to,
                  text &s);

// Whether w is word (lower case) in any letter case.
bool same_word(std::string_view w, const char *word);

// Where the item of a list that starts at from ends: at the next comma
// outside quotes, character constants and parentheses, or at the end.
std::size_t item_end(std::string_view t, std::size_t from);
bool is_list(std::string_view t);
void split_list(std::string_view t, std::vector<std::string_view> &items);

// Where the parenthesis at 0 closes, or npos.
std::size_t closing(std::string_view op);

// A "string" or a 'string' (not of one character, a character constant),
// quotes and all.
bool is_string(std::string_view item);
