/*
 * Turns the raw bytes of a program file into a 64 KiB memory image, and the text of a label file
 * into names with addresses. The two readers share no state and can be called in either order. The
 * program reader checks the length and the end address before it fills the image, and only then
 * looks in that image for a BASIC line that gives the start. The label reader takes one line at a
 * time and drops a line it cannot read instead of failing.
 */
#include "asm/prg.h"

#include "digit.h"

#include "asm/source.h"

namespace {

// The SYS address of the BASIC line a program at $0801 starts with: the
// token $9e, blanks, then decimal digits ("10 SYS 2061"). False when the
// line has none.
bool sys_address(const prg &p, std::uint16_t &address) {
    const std::uint8_t sys = 0x9e;
    unsigned at = 0x0805; // after the link to the next line and the line number
    // A zero byte ends the BASIC line, so a $9e in a later line is not found.
    while (at < 0x10000 && p.loaded[at] && p.memory[at] != 0 && p.memory[at] != sys)
        ++at;
    if (at >= 0x10000 || !p.loaded[at] || p.memory[at] != sys)
        return false;
    for (++at; at < 0x10000 && p.loaded[at] && p.memory[at] == ' ';)
        ++at;
    unsigned long value = 0;
    unsigned digits = 0;
    for (; at < 0x10000 && p.loaded[at] && p.memory[at] >= '0' && p.memory[at] <= '9'; ++at) {
        value = value * 10 + (p.memory[at] - '0');
        // Checked at each digit, so a long row of digits cannot overflow value.
        if (value > 0xffff)
            return false;
        ++digits;
    }
    if (digits == 0)
        return false;
    address = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace

bool read_prg(std::string_view bytes, prg &p, const char *&reason) {
    if (bytes.size() < 3) {
        reason = "a program file has two bytes of load address and at least one more";
        return false;
    }
    // The casts keep bytes from $80 up from turning negative: 01 08 gives $0801.
    p.load = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) |
                                        static_cast<unsigned char>(bytes[1]) << 8);
    const std::size_t length = bytes.size() - 2;
    // The end may be exactly $10000: two bytes at $fffe fit, three do not.
    if (p.load + length > 0x10000) {
        reason = "the program runs past $ffff";
        return false;
    }
    p.memory.assign(0x10000, 0);
    p.loaded.assign(0x10000, 0);
    for (std::size_t i = 0; i < length; ++i) {
        p.memory[p.load + i] = static_cast<std::uint8_t>(bytes[2 + i]);
        p.loaded[p.load + i] = 1;
    }
    p.start = p.load;
    // The result can be ignored, as sys_address writes p.start only when it succeeds; otherwise
    // the load address stays.
    if (p.load == 0x0801)
        sys_address(p, p.start);
    return true;
}

namespace {

// Moves at past the word, so repeated calls walk the line; an empty word means the line has ended.
std::string_view next_word(std::string_view line, std::size_t &at) {
    while (at < line.size() && is_blank(line[at]))
        ++at;
    const std::size_t start = at;
    while (at < line.size() && !is_blank(line[at]))
        ++at;
    return line.substr(start, at - start);
}

// An address of up to four hex digits, or a decimal one up to 65535.
bool read_address(std::string_view digits, int base, long &value) {
    // The limit on length keeps value small; 70000 passes here and fails the last check.
    if (digits.empty() || (base == 16 && digits.size() > 4) || digits.size() > 5)
        return false;
    value = 0;
    for (const char c : digits) {
        const int digit = digit_value(c);
        if (digit >= base)
            return false;
        value = value * base + digit;
    }
    return value <= 0xffff;
}

} // namespace

std::vector<label> read_labels(std::string_view file) {
    std::vector<label> labels;
    for (std::size_t start = 0; start < file.size();) {
        std::size_t end = file.find('\n', start);
        if (end == std::string_view::npos)
            end = file.size();
        const std::string_view line = file.substr(start, end - start);
        // Moved on before the line is parsed, so that the continue below goes to the next line.
        start = end + 1;
        std::size_t at = 0;
        std::string_view first = next_word(line, at);
        std::string_view name, address;
        int base = 16;
        if (first == "al") { // al C:c000 .name
            address = next_word(line, at);
            if (address.size() > 2 && (address[0] == 'C' || address[0] == 'c') && address[1] == ':')
                address.remove_prefix(2);
            name = next_word(line, at);
            // The "=" must be a word of its own: "name=$c000" is skipped.
            if (!name.empty() && name[0] == '.')
                name.remove_prefix(1);
        } else if (next_word(line, at) == "=") { // name = $c000 ; comment
            name = first;
            address = next_word(line, at);
            const std::string_view rest = next_word(line, at);
            if (!rest.empty() && rest[0] != ';')
                continue;
            if (!address.empty() && address[0] == '$')
                address.remove_prefix(1);
            else
                base = 10;
        }
        long value = 0;
        // A line of neither form has left name empty and adds nothing; repeated names are all
        // kept.
        if (!name.empty() && read_address(address, base, value))
            labels.push_back({text(name), static_cast<std::uint16_t>(value)});
    }
    return labels;
}
