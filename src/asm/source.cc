#include "asm/source.h"

#include <algorithm>

bool is_gap(char c) {
    return c == ' ' || c == '\t';
}

bool is_blank(char c) {
    return is_gap(c) || c == '\r';
}

// Where the character constant that starts at i ends: its character, and a
// closing quote if one follows (the quote may be left out); or where a
// string in single quotes ends, where the next quote on the line is further.
std::size_t constant_end(std::string_view s, std::size_t i) {
    if (i + 1 >= s.size() || s[i + 1] == '\n')
        return i;
    if (i + 2 < s.size() && s[i + 2] == '\'')
        return i + 2;
    const std::size_t close = s.find_first_of("'\n", i + 2);
    return close != std::string_view::npos && s[close] == '\'' ? close : i + 1;
}

namespace {

// The characters that end a piece or change how the rest is read: a line
// break, ";", the quotes and "/".
constexpr char_set turns_piece = set_of("\n;\"'/");

// ACME's blocks: the piece cut after each "{" and before and after each "}"
// outside quotes, so that "{" ends the piece that opens a block and "}"
// stands alone; its parts added to pieces.
void add_cut_at_braces(const piece &p, std::vector<piece> &pieces) {
    const std::string_view t = p.text;
    if (t.find('{') == std::string_view::npos && t.find('}') == std::string_view::npos) {
        pieces.push_back(p); // most pieces, even of a source with blocks
        return;
    }
    std::size_t start = 0;
    bool first = true;
    auto add = [&](std::size_t from, std::size_t to) {
        if (to > from)
            pieces.push_back({t.substr(from, to - from), p.line, p.column + static_cast<int>(from),
                              first && p.first_column});
        first = false;
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '"') {
            i = std::min(t.find('"', i + 1), t.size() - 1);
        } else if (t[i] == '\'') {
            i = constant_end(t, i);
        } else if (t[i] == '{') {
            add(start, i + 1);
            start = i + 1;
        } else if (t[i] == '}') {
            add(start, i);
            add(i, i + 1);
            start = i + 1;
        }
    }
    if (start == 0)
        pieces.push_back(p);
    else
        add(start, t.size());
}

} // namespace

// Splits the source into pieces. Inside double quotes, and as the
// character of a character constant, ";" and "//" are characters.
std::vector<piece> split_pieces(std::string_view s, bool from_file) {
    std::vector<piece> pieces;
    pieces.reserve(s.size() / 8 + 1); // a piece for each 8 bytes: room unused costs no page
    const bool braces =
        s.find('{') != std::string_view::npos || s.find('}') != std::string_view::npos;
    long line = from_file ? 1 : 0;
    std::size_t start = 0, end = std::string_view::npos; // end: where a comment began
    std::size_t line_begin = 0;
    bool quoted = false;
    for (std::size_t i = 0;; ++i) {
        if (!quoted)
            while (i < s.size() && !turns_piece(s[i]))
                ++i;
        const bool over = i >= s.size();
        const char c = over ? '\n' : s[i];
        const bool in_comment = end != std::string_view::npos;
        if (c == '\n' || (!from_file && c == ';' && !quoted)) {
            const std::size_t stop = in_comment ? end : i;
            const bool line_start = start == 0 || s[start - 1] == '\n';
            const piece p{s.substr(start, stop - start), line,
                          static_cast<int>(start - line_begin) + 1,
                          from_file && line_start && stop > start && !is_blank(s[start])};
            if (braces)
                add_cut_at_braces(p, pieces);
            else
                pieces.push_back(p);
            if (over)
                break;
            if (c == '\n' && from_file)
                ++line;
            if (c == '\n')
                line_begin = i + 1;
            start = i + 1;
            end = std::string_view::npos;
            quoted = false;
            continue;
        }
        if (in_comment)
            continue;
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\'') {
            i = constant_end(s, i);
        } else if ((c == ';' && from_file) || (c == '/' && i + 1 < s.size() && s[i + 1] == '/')) {
            end = i;
        }
    }
    return pieces;
}

bool declares_c_comments(std::string_view s) {
    for (std::size_t at = 0; (at = s.find("c_comments", at)) != std::string_view::npos; ++at) {
        const std::size_t line = s.rfind('\n', at);
        const std::string_view before =
            s.substr(line == std::string_view::npos ? 0 : line + 1,
                     at - (line == std::string_view::npos ? 0 : line + 1));
        const std::size_t dot = before.find('.');
        if (dot != std::string_view::npos && before.size() >= dot + 8 &&
            same_word(before.substr(dot, 8), ".feature"))
            return true;
    }
    return false;
}

text blank_c_comments(std::string_view s) {
    text out(s);
    bool quoted = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (c == '\n') {
            quoted = false;
        } else if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\'') {
            i = constant_end(out, i);
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            const std::size_t close = out.find("*/", i + 2);
            const std::size_t end = close == text::npos ? out.size() : close + 2;
            for (; i < end; ++i)
                if (out[i] != '\n')
                    out[i] = ' ';
            --i;
        }
    }
    return out;
}

// The words of a piece, split at blanks outside quotes and character
// constants.
void split_words(std::string_view t, std::vector<std::string_view> &words) {
    words.clear();
    const std::size_t n = t.size();
    for (std::size_t i = 0;;) {
        while (i < n && is_gap(t[i]))
            ++i;
        if (i == n)
            return;
        const std::size_t start = i;
        while (i < n) {
            const char c = t[i];
            // Most characters are past the blanks and quotes.
            const bool plain = c > '\'' || (c != '"' && c != '\'' && !is_gap(c));
            if (plain)
                ++i;
            else if (is_gap(c))
                break;
            else if (c == '"')
                i = std::min(t.find('"', i + 1), n - 1) + 1;
            else
                i = constant_end(t, i) + 1;
        }
        words.push_back(t.substr(start, i - start));
    }
}

text join(const std::vector<std::string_view> &words, std::size_t from, const char *gap) {
    text s;
    std::size_t length = 0;
    for (std::size_t i = from; i < words.size(); ++i)
        length += words[i].size() + 1;
    s.reserve(length);
    for (std::size_t i = from; i < words.size(); ++i) {
        if (i > from)
            s += gap;
        s += words[i];
    }
    return s;
}

bool same_word(std::string_view w, const char *word) {
    std::size_t i = 0;
    for (; i < w.size() && word[i] != '\0'; ++i)
        if (lower_case(w[i]) != word[i])
            return false;
    return i == w.size() && word[i] == '\0';
}

namespace {

// From from on, where c first stands outside quotes and character constants
// with no parenthesis left open (c among those counted), or t's size.
std::size_t find_outside(std::string_view t, std::size_t from, char c) {
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = from; i < t.size(); ++i) {
        const char d = t[i];
        if (quoted) {
            quoted = d != '"';
        } else if (d == '"') {
            quoted = true;
        } else if (d == '\'') {
            i = constant_end(t, i);
        } else {
            if (d == '(')
                ++depth;
            else if (d == ')')
                --depth;
            if (d == c && depth <= 0)
                return i;
        }
    }
    return t.size();
}

} // namespace

// Where the item of a list that starts at from ends: at the next comma
// outside quotes, character constants and parentheses, or at the end.
std::size_t item_end(std::string_view t, std::size_t from) {
    return find_outside(t, from, ',');
}

bool is_list(std::string_view t) {
    return t.find(',') != std::string_view::npos && item_end(t, 0) < t.size();
}

// Splits a list into its items.
void split_list(std::string_view t, std::vector<std::string_view> &items) {
    items.clear();
    for (std::size_t start = 0;;) {
        const std::size_t end = item_end(t, start);
        items.push_back(t.substr(start, end - start));
        if (end == t.size())
            return;
        start = end + 1;
    }
}

// Where the parenthesis at 0 closes, or npos.
std::size_t closing(std::string_view op) {
    const std::size_t i = find_outside(op, 0, ')');
    return i == op.size() ? std::string_view::npos : i;
}

bool is_string(std::string_view item) {
    if (item.size() < 2 || item.front() != item.back())
        return false;
    return item.front() == '"' || (item.front() == '\'' && item.size() != 3);
}

// An operand without its blanks outside quotes.
void operand_text(const std::vector<std::string_view> &words, std::size_t from, std::size_t to,
                  text &s) {
    s.clear();
    for (std::size_t i = from; i < to; ++i)
        s += words[i];
}
