// The data directives: lists of values and texts, fills, gaps, alignment,
// hex digits, files' bytes and messages, read, sized in each pass and put
// in the last.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "digit.h"

#include "asm/assembly.h"

namespace assembly {

namespace {

// The blanks, flags and widths of format's conversions.
const char conversion_flags[] = "-0+ 0123456789";

} // namespace

bool assembler::expand_range(std::string_view item, const statement &s,
                             std::vector<std::string_view> &members) {
    members.clear();
    std::vector<std::int64_t> values;
    const std::size_t open = item.find("range(");
    const std::size_t close = item.find(')', open);
    if (close == std::string_view::npos)
        return fail(s, "range( without its \")\"");
    std::vector<std::string_view> bounds;
    split_list(item.substr(open + 6, close - open - 6), bounds);
    std::int64_t from = 0, to = 0, step = 1;
    if (bounds.empty() || bounds.size() > 3 || bounds[0].empty())
        return fail(s, "range takes END, or START, END[, STEP]");
    std::int64_t *const into[3][3] = {
        {&to},
        {   &from,  &to},
        { &from, &to, &step}
    };
    for (std::size_t k = 0; k < bounds.size(); ++k)
        if (!known_here(s, bounds[k], *into[bounds.size() - 1][k]))
            return false;
    if (step == 0 || (to - from) / step > 65536)
        return fail(s, "a range of at most 65536 members, its step not 0");
    const std::string_view before = item.substr(0, open), after = item.substr(close + 1);
    for (std::int64_t n = from; step > 0 ? n < to : n > to; n += step)
        members.push_back(keep(text(before) + "(" + decimal(n) + ")" + text(after)));
    return true;
}

bool assembler::read_data(std::string_view list, const directive &d, statement &s,
                          data_statement &ds) {
    std::vector<std::string_view> &items = list_items;
    split_list(list, items);
    ds.first = static_cast<std::uint32_t>(data_items.size());
    if (list.empty())
        return fail(s, "a value is missing");
    if (d.kind == statement_kind::fill && items.size() > 2)
        return fail(s, ".fill takes a count and a byte");
    if (d.kind == statement_kind::skip && items.size() > 1)
        return fail(s, "!skip takes a count");
    const bool acme_align = d.form == variant::acme_align;
    if (d.kind == statement_kind::align &&
        (items.size() > (acme_align ? 3 : 2) || (acme_align && items.size() < 2)))
        return fail(s, acme_align ? "!align takes AND, EQUAL[, FILL]"
                                  : ".align takes a size and a byte");
    const bool strings = (d.kind == statement_kind::data && d.width == 1) ||
                         d.kind == statement_kind::error_message ||
                         d.kind == statement_kind::warning_message;
    bool has_format = false;
    // A data list's size where no format(...) makes it vary.
    std::int64_t fixed = d.kind == statement_kind::data &&
                         (d.form == variant::null_end || d.form == variant::length_first);
    for (std::string_view item : items) {
        if (item.empty())
            return fail(s, "a value is missing");
        if (strings && is_string(item)) {
            add_item(ds, {unquoted(item), {}, true});
            fixed += static_cast<std::int64_t>(data_items.back().string.size());
            continue;
        }
        if (strings && item[0] == 'f' && item.compare(0, 7, "format(") == 0 && item.back() == ')') {
            if (!read_format(item.substr(7, item.size() - 8), s, ds))
                return false;
            has_format = true;
            continue;
        }
        // (a directive of 64tass's spelling, as rounds_down tells)
        if (d.kind == statement_kind::data && s.rounds_down && item.find("range(") != item.npos) {
            std::vector<std::string_view> &members = range_items;
            if (!expand_range(item, s, members))
                return false;
            for (const std::string_view member : members) {
                add_item(ds, {});
                fixed += ds.width;
                if (!read_value(member, s, data_items.back().value))
                    return false;
            }
            continue;
        }
        add_item(ds, {});
        fixed += ds.width;
        if (item == "?" && d.kind == statement_kind::data && ds.shape == variant::none) {
            data_items.back().is_unset = true;
            continue;
        }
        if (!read_value(item, s, data_items.back().value))
            return false;
    }
    if (d.form == variant::screen_xor && (ds.count < 2 || item_of(ds, 0).is_string))
        return fail(s, "!scrxor takes a value to XOR with, then its texts");
    if (d.kind == statement_kind::data && !has_format) // !scrxor's first value is no byte
        ds.fixed_size = fixed - (ds.shape == variant::screen_xor ? ds.width : 0);
    return true;
}

// 64tass's .binary "F"[, SKIP[, LENGTH]] and ACME's !binary "F"[, LENGTH[,
// SKIP]] (an empty LENGTH: the rest of the file), the file found as an
// include's.
bool assembler::read_binary(std::string_view list, const directive &d, statement &s) {
    binary_statement &bin = add(binaries, s, statement_kind::binary);
    std::vector<std::string_view> &items = list_items;
    split_list(list, items);
    if (list.empty())
        return fail(s, "a value is missing");
    const std::string_view *named = string_named(items[0]);
    if (items.size() > 3 || (!is_string(items[0]) && named == nullptr))
        return fail(s, "a file is included as \"PATH\"[, SKIP[, LENGTH]], or with !binary "
                       "as \"PATH\"[, LENGTH[, SKIP]]");
    bin.pads = d.form == variant::acme_order;
    // ACME's !binary takes LENGTH first: a lone value is the length.
    expression *const order[2] = {bin.pads ? &bin.length : &bin.skip,
                                  bin.pads ? &bin.skip : &bin.length};
    for (std::size_t i = 1; i < items.size(); ++i)
        if (!items[i].empty() && !read_value(items[i], s, *order[i - 1]))
            return false;
    const std::string_view name = named ? *named : items[0].substr(1, items[0].size() - 2);
    const text path = path_of(s, name);
    text bytes;
    if (!read_file(path.c_str(), bytes))
        return fail(s, text(name) + ": " + std::strerror(errno));
    bin.bytes.assign(bytes.begin(), bytes.end());
    return true;
}

// 64tass's format("TEXT", VALUES): the text with %d, %x, %X, %s (a flag of
// "-", "0", "+" or " ", a width) put for the values in turn.
bool assembler::read_format(std::string_view inside, const statement &s, data_statement &ds) {
    std::vector<std::string_view> parts;
    split_list(inside, parts);
    if (!is_string(parts[0]))
        return fail(s, "format takes a \"TEXT\" first");
    data_item item{parts[0].substr(1, parts[0].size() - 2), {}};
    item.is_format = true;
    std::size_t wanted = 0;
    for (std::size_t i = 0; i < item.string.size(); ++i) {
        if (item.string[i] != '%')
            continue;
        const std::size_t end = item.string.find_first_not_of(conversion_flags, i + 1);
        if (end != std::string_view::npos && item.string[end] == '%' && end == i + 1) {
            i = end;
            continue;
        }
        if (end == std::string_view::npos || std::strchr("dxXs", item.string[end]) == nullptr ||
            end - i > 8)
            return fail(s, "format knows %d, %x, %X and %s, with a flag and a width");
        ++wanted;
        i = end;
    }
    if (parts.size() - 1 != wanted)
        return fail(s, "format's text wants " + decimal(static_cast<std::int64_t>(wanted)) +
                           " values");
    add_item(ds, item);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        add_item(ds, {});
        data_items.back().is_argument = true;
        if (parts[i].empty() || !read_value(parts[i], s, data_items.back().value))
            return parts[i].empty() ? fail(s, "a value is missing") : false;
    }
    return true;
}

// !hex: pairs of hex digits, blanks between them or not.
bool assembler::read_hex(std::string_view list, statement &s) {
    const std::size_t first_byte = bytes_known.size();
    if (list.empty() || list.size() % 2 != 0)
        return fail(s, "!hex takes pairs of hex digits");
    for (std::size_t i = 0; i < list.size(); i += 2) {
        const int high = digit_value(list[i]), low = digit_value(list[i + 1]);
        if (high > 15 || low > 15)
            return fail(s, "!hex takes pairs of hex digits");
        bytes_known.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    make_bytes(s, first_byte);
    return true;
}

// .enc "NAME" (64tass: "none" or "screen") and !convtab NAME (ACME: raw,
// pet or scr): how the strings after it are encoded.
bool assembler::read_encoding(std::string_view list, const statement &s) {
    const bool tass = s.kind == statement_kind::tass_encoding;
    const std::string_view name = is_string(list) ? list.substr(1, list.size() - 2) : list;
    if (tass && same_word(name, "none"))
        tass_text = settings.ascii ? encoding::petscii : encoding::raw;
    else if (tass && same_word(name, "screen"))
        tass_text = settings.ascii ? encoding::screen : encoding::screen_of_raw;
    else if (!tass && same_word(name, "raw"))
        acme_text = encoding::raw;
    else if (!tass && same_word(name, "pet"))
        acme_text = encoding::petscii;
    else if (!tass && same_word(name, "scr"))
        acme_text = encoding::screen;
    else
        return fail(s,
                    tass ? "an encoding is \"none\" or \"screen\"" : "a table is raw, pet or scr");
    return true;
}

std::int64_t alignment(variant form, std::int64_t at, std::int64_t size_or_and,
                       std::int64_t equal) {
    if (form != variant::acme_align)
        return size_or_and > 0 ? (size_or_and - at % size_or_and) % size_or_and : 0;
    for (std::int64_t k = 0; k <= 65536; ++k)
        if (((at + k) & size_or_and) == equal)
            return k;
    return -1;
}

text formatted(const data_item &item, const std::vector<std::int64_t> &values) {
    text out;
    std::size_t next = 0;
    const std::string_view f = item.string;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        const std::size_t end = f.find_first_not_of(conversion_flags, i + 1);
        if (f[end] == '%') {
            out += '%';
            i = end;
            continue;
        }
        char conversion[16] = "%";
        const std::string_view flags = f.substr(i + 1, end - i - 1);
        std::memcpy(conversion + 1, flags.data(), flags.size());
        std::memcpy(conversion + 1 + flags.size(), f[end] == 's' ? "lld" : "ll",
                    f[end] == 's' ? 4 : 3);
        if (f[end] != 's')
            conversion[3 + flags.size()] = f[end];
        char put_text[96];
        std::snprintf(put_text, sizeof put_text, conversion,
                      static_cast<long long>(next < values.size() ? values[next] : 0));
        ++next;
        out += put_text;
        i = end;
    }
    return out;
}

// The values of the format(...) at item i into format_values: in a pass,
// as far as they are known; in the last, each one's fault told.
bool assembler::format_values_of(const statement &s, const data_statement &ds, std::size_t i,
                                 bool final) {
    format_values.clear();
    ::value v{false, 0};
    for (std::size_t k = i + 1; k < ds.count && item_of(ds, k).is_argument; ++k) {
        if (final ? !final_value(s, item_of(ds, k).value, v) : !value(s, item_of(ds, k).value, v))
            return false;
        format_values.push_back(v.number);
    }
    return true;
}

std::int64_t assembler::size_of_data(const statement &s) {
    const data_statement &ds = of(data, s);
    if (ds.fixed_size >= 0)
        return ds.fixed_size;
    std::int64_t n = ds.shape == variant::null_end || ds.shape == variant::length_first;
    for (std::size_t i = ds.shape == variant::screen_xor; i < ds.count; ++i) {
        const data_item &item = item_of(ds, i);
        if (item.is_format) {
            format_values_of(s, ds, i, false);
            n += static_cast<std::int64_t>(formatted(item, format_values).size());
        } else if (!item.is_argument) {
            n += item.is_string ? static_cast<std::int64_t>(item.string.size()) : ds.width;
        }
    }
    return n;
}

// .fill's and !skip's: their count, where it is known.
std::int64_t assembler::size_of_count(const statement &s) {
    ::value v{false, 0};
    value(s, item_of(of(data, s), 0).value, v);
    return v.known && v.number >= 0 && v.number <= 65536 ? v.number : 0;
}

std::int64_t assembler::size_of_align(const statement &s) {
    const data_statement &ds = of(data, s);
    ::value mask{false, 0}, v{false, 0};
    value(s, item_of(ds, 0).value, mask);
    const bool acme = ds.shape == variant::acme_align;
    if (ds.count > 1 && acme)
        value(s, item_of(ds, 1).value, v);
    return mask.known && (v.known || !acme) ? alignment(ds.shape, s.address, mask.number, v.number)
                                            : 0;
}

std::int64_t assembler::size_of_binary(const statement &s) {
    const binary_statement &bin = of(binaries, s);
    ::value skip{true, 0}, length{false, 0};
    if (bin.skip.count != 0)
        value(s, bin.skip, skip);
    if (bin.length.count != 0)
        value(s, bin.length, length);
    const std::int64_t size = static_cast<std::int64_t>(bin.bytes.size());
    const std::int64_t from =
        skip.known && skip.number >= 0 && skip.number <= size ? skip.number : 0;
    return length.known && length.number >= 0 &&
                   (length.number <= size - from || (bin.pads && length.number <= 65536))
               ? length.number
               : size - from;
}

// A data list's bytes: its values in their widths and byte order, its
// strings in their encoding, and what its directive adds.
bool assembler::emit_data(const statement &s) {
    const data_statement &ds = of(data, s);
    ::value v{false, 0};
    std::vector<std::uint8_t> &bytes = data_bytes;
    bytes.clear();
    const bool kept = why == purpose::run; // the trace keeps no bytes, but their faults
    std::uint8_t xor_with = 0;
    if (ds.shape == variant::screen_xor) {
        if (!final_value(s, item_of(ds, 0).value, v) || (v.known && !fits(s, v.number, 1)))
            return false;
        xor_with = static_cast<std::uint8_t>(v.number);
    }
    std::int64_t at = s.address; // where the bytes gathered go
    for (std::size_t i = ds.shape == variant::screen_xor; i < ds.count; ++i) {
        const data_item &item = item_of(ds, i);
        if (item.is_argument)
            continue;
        if (item.is_unset) { // the bytes so far, then room for the value
            if (kept && !put_all(at, bytes.data(), bytes.size(), s))
                return false;
            at += static_cast<std::int64_t>(bytes.size()) + ds.width;
            bytes.clear();
            continue;
        }
        if (item.is_string || item.is_format) {
            if (item.is_format && !format_values_of(s, ds, i, true))
                return false;
            const text made = item.is_format ? formatted(item, format_values) : text();
            for (const char c : item.is_format ? std::string_view(made) : item.string) {
                unsigned char byte = 0;
                if (!encode_character(ds.text_as, ds.strict, static_cast<unsigned char>(c), byte))
                    return fail(s, "the encoding has no byte for " + quoted_character(c));
                if (kept)
                    bytes.push_back(byte ^ xor_with);
            }
            continue;
        }
        if (!final_value(s, item.value, v))
            return false;
        // 64tass's unsigned data take no real value below 0.
        if (v.known && v.real && v.number < 0 && s.rounds_down && ds.shape != variant::signed_bytes)
            return fail(s, "a value with a fraction below 0 does not fit 64tass's unsigned data");
        if (v.known && !fits(s, v.number, ds.width, ds.shape == variant::signed_bytes))
            return false;
        if (kept)
            put_value(bytes, v.number, ds.width, ds.shape == variant::big_endian);
    }
    if (ds.shape == variant::length_first && s.size - 1 > 255) // its length byte counted
        return fail(s, "a .ptext text is at most 255 bytes");
    if (!kept)
        return true;
    if (ds.shape == variant::null_end)
        bytes.push_back(0);
    if (ds.shape == variant::shift_last && !bytes.empty())
        bytes.back() |= 0x80;
    if (ds.shape == variant::length_first)
        bytes.insert(bytes.begin(), static_cast<std::uint8_t>(bytes.size()));
    return put_all(at, bytes.data(), bytes.size(), s);
}

// The statement a bytes statement, of the bytes known from first_byte on.
void assembler::make_bytes(statement &s, std::size_t first_byte) {
    bytes_statement &b = add(byte_lists, s, statement_kind::bytes);
    b.first = first_byte;
    b.count = static_cast<std::uint32_t>(bytes_known.size() - first_byte);
}

void put_value(std::vector<std::uint8_t> &bytes, std::int64_t v, int width, bool big_endian) {
    for (int b = 0; b < width; ++b)
        bytes.push_back(static_cast<std::uint8_t>(v >> 8 * (big_endian ? width - 1 - b : b)));
}

// A list of values that the reading knows, each of which fits its width, is
// its bytes from here on (a table that a loop makes, above all): a byte to
// keep for each, not an item and its terms.
void assembler::as_bytes(statement &s) {
    if (s.kind != statement_kind::data)
        return;
    const data_statement &ds = of(data, s);
    if (ds.count == 0 || (ds.shape != variant::none && ds.shape != variant::big_endian &&
                          ds.shape != variant::signed_bytes))
        return;
    const auto [low, high] = range_of(ds.width, ds.shape == variant::signed_bytes);
    for (std::size_t i = 0; i < ds.count; ++i) {
        const data_item &item = item_of(ds, i);
        if (item.is_string || item.is_format || item.value.count != 1)
            return;
        const term &t = terms[item.value.first];
        if (t.kind != term_kind::number || t.value < low || t.value > high)
            return;
    }
    const std::size_t first_item = ds.first, first_term = item_of(ds, 0).value.first;
    const std::size_t first_byte = bytes_known.size();
    for (std::size_t i = 0; i < ds.count; ++i)
        put_value(bytes_known, terms[item_of(ds, i).value.first].value, ds.width,
                  ds.shape == variant::big_endian);
    // The list's record, items and terms are the last of theirs.
    data.pop_back();
    data_items.resize(first_item);
    terms.resize(first_term);
    make_bytes(s, first_byte);
}

// Bytes from the same piece as the statement before, with no label and no
// instruction between them (the passes of a loop whose body is the piece
// alone), go on the bytes of that statement: where it stands and what it
// shows are the same, and it has not been stepped over yet. Past as many
// bytes as memory holds, the next piece's go on a statement of their own.
bool assembler::adds_to_last(const statement &s) {
    if (s.kind != statement_kind::bytes || statements.empty() || s.symbol >= 0 ||
        s.anonymous >= 0 || stepped == statements.size())
        return false;
    const statement &last = statements.back();
    if (last.kind != statement_kind::bytes || last.source.data() != s.source.data() ||
        last.source.size() != s.source.size())
        return false;
    bytes_statement &to = byte_lists[last.detail];
    const bytes_statement &from = of(byte_lists, s);
    if (to.first + to.count != from.first || to.count > 65536)
        return false;
    to.count += from.count;
    byte_lists.pop_back();
    return true;
}

bool assembler::emit_skip(const statement &s) {
    ::value v{false, 0};
    if (!final_value(s, item_of(of(data, s), 0).value, v))
        return false;
    if (!v.known || v.number < 0 || v.number > 65536)
        return fail(s, "!skip needs a count from 0 to 65536, known where it stands");
    return true;
}

bool assembler::emit_fill(const statement &s) {
    const data_statement &ds = of(data, s);
    ::value v{false, 0};
    if (!final_value(s, item_of(ds, 0).value, v))
        return false;
    if (!v.known || v.number < 0 || v.number > 65536)
        return fail(s, ".fill needs a count from 0 to 65536, known where it stands");
    return put_fill(s, 1, v.number, ds.shape == variant::gap ? -1 : 0);
}

bool assembler::emit_align(const statement &s) {
    const data_statement &ds = of(data, s);
    const bool acme = ds.shape == variant::acme_align;
    ::value mask{false, 0}, v{true, 0};
    if (!final_value(s, item_of(ds, 0).value, mask) ||
        (acme && !final_value(s, item_of(ds, 1).value, v)))
        return false;
    if (!mask.known || !v.known || (!acme && (mask.number < 1 || mask.number > 65536)))
        return fail(s, acme ? "!align needs AND and EQUAL known where it stands"
                            : ".align needs a size from 1 to 65536, known where it stands");
    const std::int64_t count = alignment(ds.shape, s.address, mask.number, v.number);
    if (count < 0)
        return fail(s, "no address has AND's bits equal to EQUAL");
    return put_fill(s, acme ? 2 : 1, count, acme ? 0xea : -1); // ACME fills with NOP
}

// count bytes from the statement's address, each the value of its item k
// where it has one, else fill; with neither, a gap (fill -1).
bool assembler::put_fill(const statement &s, std::size_t k, std::int64_t count, int fill) {
    const data_statement &ds = of(data, s);
    ::value v{true, fill};
    if (ds.count > k &&
        (!final_value(s, item_of(ds, k).value, v) || (v.known && !fits(s, v.number, 1))))
        return false;
    if (ds.count <= k && fill < 0)
        return true;
    for (std::int64_t i = 0; i < count; ++i)
        if (!put(s.address + i, static_cast<std::uint8_t>(v.number), s))
            return false;
    return true;
}

// !error and .error end the reading with their text; !warn and .warn add
// theirs to the warnings. .cerror and .cwarn only where their first value
// holds.
bool assembler::emit_message(const statement &s) {
    const data_statement &ds = of(data, s);
    const bool conditional = ds.shape == variant::conditional;
    ::value v{false, 0};
    if (conditional && !final_value(s, item_of(ds, 0).value, v))
        return false;
    if (conditional && !v.known)
        return fail(s, "the condition must be known where it stands");
    if (conditional && v.number == 0)
        return true;
    text message;
    for (std::size_t i = conditional; i < ds.count; ++i) {
        const data_item &item = item_of(ds, i);
        if (!item.is_string && !final_value(s, item.value, v))
            return false;
        message += item.is_string ? text(item.string) : v.known ? decimal(v.number) : "?";
    }
    if (s.kind == statement_kind::error_message)
        return fail(s, message);
    warnings.push_back(fault_at(s, "a warning: " + message));
    return true;
}

bool assembler::emit_binary(const statement &s) {
    const binary_statement &bin = of(binaries, s);
    ::value skip{true, 0}, length{true, -1};
    if ((bin.skip.count != 0 && !final_value(s, bin.skip, skip)) ||
        (bin.length.count != 0 && !final_value(s, bin.length, length)))
        return false;
    const std::int64_t size = static_cast<std::int64_t>(bin.bytes.size());
    if (!skip.known || skip.number < 0 || skip.number > size)
        return fail(s, "the file has " + decimal(size) + " bytes to skip from");
    if (length.number == -1)
        length.number = size - skip.number;
    if (!length.known || length.number < 0 ||
        length.number > (bin.pads ? 65536 : size - skip.number))
        return fail(s, "the file has " + decimal(size - skip.number) +
                           " bytes after the skipped ones");
    for (std::int64_t i = 0; i < length.number; ++i) {
        const std::int64_t from = skip.number + i;
        const std::uint8_t byte = from < size ? bin.bytes[static_cast<std::size_t>(from)] : 0;
        if (!put(s.address + i, byte, s))
            return false;
    }
    return true;
}

// Each name that .import names is defined in the source: busgraf reads one
// source, and links none.
bool assembler::emit_import(const statement &s) {
    const data_statement &ds = of(data, s);
    for (std::size_t i = 0; i < ds.count; ++i) {
        ::value v{false, 0};
        undefined.clear();
        if (!value(s, item_of(ds, i).value, v))
            return false;
        if (!v.known && !undefined.empty())
            return fail(s, "\"" + undefined + "\" is imported and defined nowhere in the source");
    }
    return true;
}

} // namespace assembly
