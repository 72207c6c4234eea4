/*
 * Turns the argument list into a command in three steps that must keep their order. A walk from
 * left to right looks up each option, marks its kind in a 64-bit mask and mostly stores its value
 * as the pointer typed; then the mask is judged for combinations; last, in code mode, the stored
 * texts become numbers, since some ranges depend on the model, which may be typed after them. A
 * fault in the first two steps ends in run_mode::usage, while an unreadable number leaves the mode
 * as it is and is noted in the start settings. Many fields point into argv, which must outlive the
 * command.
 */
#include "args.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "digit.h"

namespace {

// Each value is also a bit number in the mask of options given, so there is room for 64 kinds at
// most. The table below names the kinds, so their order here is free. Two spellings that share a
// kind, such as -b and --badline, count as one option when combinations are judged.
enum class option_kind {
    badline_flag,
    sprite_value,
    model_name,
    blocked_flag,
    table_flag,
    code_text,
    code_file,
    at_cycle,
    sweep_flag,
    total_flag,
    run_flag,
    prg_file,
    labels_file,
    entry,
    registers,
    steps,
    cycles,
    bus_flag,
    frame_flag,
    start_line,
    vic_registers,
    until_point,
    kernal_flag,
    rom_image,
    cia_chip,
    dump_range,
    names_flag,
    show_window,
    lines_flag,
    picture_file,
    ascii_flag,
    define,
    help,
    version
};

struct option {
    // The longest names, such as "--registers", have 11 characters, which with the ending NUL fill
    // the array exactly.
    char name[12]; // in place: a pointer would be one more relocation a run
    option_kind kind;
    bool takes_value; // the argument after it
};

// Options are whole arguments, matched exactly: no clustering, no joined
// values, no abbreviations.
const option options[] = {
    {"-b",          option_kind::badline_flag,  false},
    {"--badline",   option_kind::badline_flag,  false},
    {"-s",          option_kind::sprite_value,  true },
    {"--sprites",   option_kind::sprite_value,  true },
    {"--model",     option_kind::model_name,    true },
    {"--blocked",   option_kind::blocked_flag,  false},
    {"--table",     option_kind::table_flag,    false},
    {"--code",      option_kind::code_text,     true },
    {"--code-file", option_kind::code_file,     true },
    {"--at",        option_kind::at_cycle,      true },
    {"--sweep",     option_kind::sweep_flag,    false},
    {"--total",     option_kind::total_flag,    false},
    {"--run",       option_kind::run_flag,      false},
    {"--prg",       option_kind::prg_file,      true },
    {"--labels",    option_kind::labels_file,   true },
    {"--entry",     option_kind::entry,         true },
    {"--registers", option_kind::registers,     true },
    {"--steps",     option_kind::steps,         true },
    {"--cycles",    option_kind::cycles,        true },
    {"--bus",       option_kind::bus_flag,      false},
    {"--frame",     option_kind::frame_flag,    false},
    {"--line",      option_kind::start_line,    true },
    {"--vic",       option_kind::vic_registers, true },
    {"--until",     option_kind::until_point,   true },
    {"--kernal",    option_kind::kernal_flag,   false},
    {"--rom",       option_kind::rom_image,     true },
    {"--cia",       option_kind::cia_chip,      true },
    {"--dump",      option_kind::dump_range,    true },
    {"--names",     option_kind::names_flag,    false},
    {"--show",      option_kind::show_window,   true },
    {"--lines",     option_kind::lines_flag,    false},
    {"--picture",   option_kind::picture_file,  true },
    {"--ascii",     option_kind::ascii_flag,    false},
    {"--define",    option_kind::define,        true },
    {"--help",      option_kind::help,          false},
    {"--version",   option_kind::version,       false},
};

// The pointer returned is into the constant table, so the name it holds lasts as long as the
// program; read_args relies on this when it puts o->name in a usage fault.
const option *find_option(const char *arg) {
    for (const option &o : options)
        if (std::strcmp(arg, o.name) == 0)
            return &o;
    return nullptr;
}

// The 1 is widened before the shift because the last kinds lie past bit 31: help is 32 and version
// 33. The kind entry, for example, is 13 and gives 0x2000.
std::uint64_t bit(option_kind kind) {
    return std::uint64_t{1} << static_cast<unsigned>(kind);
}

// The combinations that make no sense, judged once every argument is read,
// in this order: the table holds every setting already, --at, --sweep and
// --total need a code and --sweep excludes the other two, a code runs on a
// chart's line alone, and a run's options need a run. Null where all is well.
const char *broken_combination(std::uint64_t given) {
    using K = option_kind;
    const std::uint64_t line = bit(K::badline_flag) | bit(K::sprite_value);
    // --prg stands in this group and in the run group below, because it brings both the code and
    // the wish to run it. So "--prg FILE --steps 5" passes every rule without --code or --run.
    const std::uint64_t code = bit(K::code_text) | bit(K::code_file) | bit(K::prg_file);
    const std::uint64_t table = bit(K::table_flag), blocked = bit(K::blocked_flag);
    const std::uint64_t at = bit(K::at_cycle), sweep = bit(K::sweep_flag),
                        total = bit(K::total_flag);
    const std::uint64_t run = bit(K::run_flag) | bit(K::prg_file);
    const std::uint64_t of_run = bit(K::entry) | bit(K::registers) | bit(K::steps) |
                                 bit(K::cycles) | bit(K::labels_file) | bit(K::bus_flag);
    // --rom sets its own bit and not --kernal's, though read_args turns the kernal field on for
    // both; a rule about the machine has to name both bits.
    const std::uint64_t machine = bit(K::kernal_flag) | bit(K::rom_image) | bit(K::cia_chip);
    // True if at least one of the kinds was given, not all of them. So !has(code) means that none
    // of the three sources of code is there.
    auto has = [given](std::uint64_t kinds) { return (given & kinds) != 0; };
    if (has(table) && has(line))
        return "--table holds every setting; it takes no -b or -s";
    // The first rule broken is the one reported. "--at 3 --sweep" without a code is told of the
    // missing code here and meets the clash of the two options only once a code is given.
    if (has(at | sweep | total) && !has(code))
        return "--at, --sweep and --total need --code, --code-file or --prg";
    // The code group is not used here, since it would let --prg through: these two options act on
    // source text, which a program file does not have.
    if (has(bit(K::ascii_flag) | bit(K::define)) && !has(bit(K::code_text) | bit(K::code_file)))
        return "--ascii and --define need --code or --code-file";
    if (has(at) && has(sweep))
        return "--sweep runs from every start; it takes no --at";
    if (has(code) && has(table | blocked))
        return "a code runs on a chart's line; it takes no --table or --blocked";
    // Tests --run's bit alone, as --prg is a code already. "--run --prg FILE" therefore passes,
    // and the --run is merely redundant.
    if (has(bit(K::run_flag)) && !has(code))
        return "--run needs --code or --code-file";
    if (has(bit(K::prg_file)) && has(bit(K::code_text) | bit(K::code_file)))
        return "--prg is the code; it takes no --code or --code-file";
    if (has(of_run) && !has(run))
        return "--entry, --registers, --steps, --cycles, --labels and --bus need --run or --prg";
    if (has(bit(K::frame_flag)) && !has(run))
        return "--frame needs --run or --prg";
    if (has(bit(K::until_point)) && !has(run))
        return "--until needs --run or --prg";
    if (has(bit(K::start_line) | bit(K::vic_registers)) && !has(bit(K::frame_flag)))
        return "--line and --vic need --frame";
    if (has(machine) && !has(bit(K::frame_flag)))
        return "--kernal, --rom and --cia need --frame";
    if (has(bit(K::dump_range)) && !has(run))
        return "--dump needs --run or --prg";
    if (has(bit(K::dump_range)) && has(sweep))
        return "--dump shows one run's memory; it takes no --sweep";
    if (has(bit(K::frame_flag)) && has(bit(K::badline_flag)))
        return "--frame takes its badlines from $d011; it takes no -b";
    if (has(bit(K::bus_flag)) && has(sweep | total))
        return "--bus lists every cycle; it takes no --sweep or --total";
    if (has(bit(K::names_flag) | bit(K::show_window)) && !has(run))
        return "--names and --show need --run or --prg";
    if (has(bit(K::lines_flag) | bit(K::picture_file)) && !has(bit(K::frame_flag)))
        return "--lines and --picture need --frame";
    if (has(bit(K::lines_flag)) && has(sweep | total | bit(K::bus_flag)))
        return "--lines prints the frame line by line; it takes no --sweep, --total or --bus";
    if (has(bit(K::names_flag)) && has(sweep | total | bit(K::bus_flag) | bit(K::lines_flag)))
        return "--names marks the listing; it takes no --sweep, --total, --bus or --lines";
    if (has(bit(K::show_window)) && has(sweep | total))
        return "--show is a window of the listing; it takes no --sweep or --total";
    if (has(bit(K::picture_file)) && has(sweep))
        return "--picture shows one run's frame; it takes no --sweep";
    if (has(total) && has(sweep))
        return "--total is the listing's last line; it takes no --sweep";
    return nullptr;
}

// The white space that strtol skips in the C locale: space, \t, \n, \v, \f, \r.
bool is_space(char c) {
    // The range from \t to \r is 9 to 13 in ASCII and takes in \n, \v and \f between them.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

// By hand rather than through strtoll, so that the value is the same on
// every C library and word size: a C23 library reads "0b" as binary, and a
// 64-bit long does not stop at 32 bits. "$" and a hex digit is hexadecimal,
// and "%" and a binary digit binary, as C64 programmers write the value of
// $d015.
std::int32_t convert_value(const char *typed) {
    const char *p = typed;
    while (is_space(*p))
        ++p;
    // The sign comes before any prefix, so "-$10" is -16. White space is skipped only ahead of the
    // sign: "- 5" stops at the space and gives 0.
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    int base = 10;
    // No digit is asked for after "0x": without one the loop below takes nothing and the value is
    // 0, the same as reading the "0" alone.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '$' && digit_value(p[1]) < 16) { // "$ff", as in $d015
        base = 16;
        p += 1;
    } else if (p[0] == '%' && digit_value(p[1]) < 2) { // "%00000101"
        base = 2;
        p += 1;
    } else if (p[0] == '0') {
        // The "0" is not stepped over, as it is a harmless octal digit itself. "017" gives 0, 1,
        // then 15, while "08" stops at the 8 and gives 0.
        base = 8;
    }
    // Past either 32-bit bound, however many digits follow.
    const std::int64_t beyond = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    // Stops at the first character that is no digit of the base, so "12abc" is 12; this needs
    // digit_value to give at least 16 for other characters, the ending NUL among them. The cut to
    // 2^32 at each step keeps the next product below 2^37, so 64 bits cannot overflow.
    for (; digit_value(*p) < base; ++p)
        magnitude = std::min(beyond, magnitude * base + digit_value(*p));
    // Negated while still 64 bits wide, since 2147483648 has no positive 32-bit form but
    // "-2147483648" must come out exact. "4294967295" is held to 2147483647 by the clamp, not
    // wrapped to -1.
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Leaves count alone on failure, so a default the caller has put there survives. Leading zeros are
// accepted and a sign is not.
bool read_count(const char *typed, long long &count) {
    const long long most = 1000000000000;
    long long value = 0;
    for (const char *p = typed; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        // One past the limit stands for every larger value: it stays too large whatever digits
        // follow, and ten times it still fits in a long long.
        value = std::min(10 * value + (*p - '0'), most + 1);
    }
    if (*typed == '\0' || value < 1 || value > most)
        return false;
    count = value;
    return true;
}

// Unlike convert_value it wants the whole text to be a number: no sign, no white space, nothing
// after the digits. A leading zero does not mean octal, so "010" is 10 here and 8 there. value is
// written only on success, which run_settings_of depends on.
bool read_number(const char *typed, long most, long &value) {
    int base = 10;
    const char *p = typed;
    if (*p == '$' || *p == '%') {
        base = *p == '$' ? 16 : 2;
        ++p;
    } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    long v = 0;
    // Marks where the digits start, so that a bare "$", "%" or "0x", or an empty text, is refused
    // and not read as 0.
    const char *digits = p;
    for (; *p != '\0'; ++p) {
        if (digit_value(*p) >= base)
            return false;
        // Held at most + 1 so that long input cannot overflow. With most 255, "$1000" goes 1, 16,
        // 256 and stays at 256, which is then refused. most itself must be small enough that base
        // * (most + 1) fits in a long.
        v = std::min(v * base + digit_value(*p), most + 1);
    }
    if (p == digits || v > most)
        return false;
    value = v;
    return true;
}

// Registers are written as their items are read, so after a false return those before the faulty
// item have already changed.
bool read_registers(const char *typed, std::uint8_t &a, std::uint8_t &x, std::uint8_t &y,
                    std::uint8_t &s, std::uint8_t &p) {
    // The letters must stay in the order of regs below, as a letter's place here is the index into
    // regs and seen.
    const char names[] = "axysp";
    std::uint8_t *const regs[] = {&a, &x, &y, &s, &p};
    bool seen[5] = {};
    for (const char *at = typed;;) {
        const char *name = std::strchr(names, *at);
        // The test for the end of the text is needed because strchr also finds the string's own
        // NUL, which would give index 5, past the arrays. It also refuses an empty text and a
        // trailing comma, and keeps at[1] from being read past the end.
        if (*at == '\0' || name == nullptr || at[1] != '=')
            return false;
        const int r = static_cast<int>(name - names);
        const char *end = std::strchr(at, ',');
        // The 2 is the letter and its "=". As at[1] was just seen to be "=", a comma lies at at +
        // 2 or later and the length cannot be negative; for "a=,x=1" it is 0, which read_number
        // refuses.
        const std::size_t length =
            end ? static_cast<std::size_t>(end - at - 2) : std::strlen(at + 2);
        char number[24];
        long v = 0;
        // The length must be below the buffer's 24 to leave room for the NUL. A number padded with
        // zeros to 24 characters is thus refused, whatever its value.
        if (seen[r] || length >= sizeof number)
            return false;
        std::memcpy(number, at + 2, length);
        number[length] = '\0';
        if (!read_number(number, 255, v))
            return false;
        seen[r] = true;
        *regs[r] = static_cast<std::uint8_t>(v);
        if (end == nullptr)
            return true;
        at = end + 1;
    }
}

// The sum 10 * (most + 1) + 9 is worked out as an int before it is cut, so most must stay well
// below a tenth of INT_MAX. value is untouched on failure.
bool read_decimal(const char *typed, int least, int most, int &value) {
    int v = 0;
    for (const char *p = typed; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = std::min(10 * v + (*p - '0'), most + 1);
    }
    if (*typed == '\0' || v < least || v > most)
        return false;
    value = v;
    return true;
}

bool read_cycle(const char *typed, int cycles, int &cycle) {
    return read_decimal(typed, 1, cycles, cycle);
}

// Registers whose address is not named keep what the caller put in reg, but on a fault the items
// before it have already been stored.
const char *read_vic_items(const char *typed, std::uint8_t (&reg)[0x2f], unsigned long long &set) {
    set = 0;
    for (const char *at = typed;;) {
        const char *equals = std::strchr(at, '=');
        const char *comma = std::strchr(at, ',');
        // Both searches run to the end of the whole text, so an "=" beyond the next comma belongs
        // to a later item: in "$d020,$d021=1" the first item has none. After a trailing comma no
        // "=" is found, and that is refused here too.
        if (equals == nullptr || (comma != nullptr && comma < equals))
            return "an item without \"=\"";
        const char *end = comma ? comma : at + std::strlen(at);
        char address_text[24], value_text[24];
        const std::size_t address_length = static_cast<std::size_t>(equals - at);
        const std::size_t value_length = static_cast<std::size_t>(end - equals - 1);
        long address = 0, value = 0;
        if (address_length >= sizeof address_text || value_length >= sizeof value_text)
            return "an item too long";
        std::memcpy(address_text, at, address_length);
        address_text[address_length] = '\0';
        std::memcpy(value_text, equals + 1, value_length);
        value_text[value_length] = '\0';
        if (!read_number(address_text, 0xffff, address) || address < 0xd000 || address > 0xd02e)
            return "an address that is no VIC register from $d000 to $d02e";
        // The range check above keeps r from 0 to 0x2e, inside reg's 0x2f places, and within the
        // 64 bits of set.
        const int r = static_cast<int>(address - 0xd000);
        if (r == 0x13 || r == 0x14 || r == 0x19 || r == 0x1e || r == 0x1f)
            return "$d013, $d014, $d019, $d01e and $d01f are not set at the start";
        if (!read_number(value_text, 255, value))
            return "a value that is no number up to 255";
        // Compares registers and not their spelling, so "$d020=0,53280=1" is caught as the same
        // address twice.
        if (set & (1ull << r))
            return "an address given twice";
        set |= 1ull << r;
        reg[r] = static_cast<std::uint8_t>(value);
        if (comma == nullptr)
            return nullptr;
        at = comma + 1;
    }
}

namespace {

// --rom's NAME=FILE: NAME kernal, basic or chargen.
bool read_rom_item(const char *item, std::vector<rom_request> &roms) {
    // In the order of rom_kind, since the index found is cast to it. A change to either must be
    // made to both.
    const char *const names[] = {"basic", "kernal", "chargen"};
    const char *equals = std::strchr(item, '=');
    if (equals == nullptr || equals[1] == '\0')
        return false;
    const std::size_t length = static_cast<std::size_t>(equals - item);
    // The lengths are compared first because strncmp alone would take a shortened name such as
    // "kern" for "kernal".
    for (int k = 0; k < 3; ++k)
        if (std::strlen(names[k]) == length && std::strncmp(item, names[k], length) == 0) {
            roms.push_back({static_cast<rom_kind>(k), equals + 1});
            return true;
        }
    return false;
}

// --dump's FROM-TO, split at the "-" after FROM's first character.
bool read_dump_range(const char *range, std::vector<dump_request> &dumps) {
    // The search begins at the second character so that FROM is never empty; the test of *range
    // keeps it from starting past the NUL of an empty text. "$0400-$07ff" gives "$0400" and
    // "$07ff", and any further "-" stays in TO.
    const char *dash = *range ? std::strchr(range + 1, '-') : nullptr;
    if (dash == nullptr || dash[1] == '\0')
        return false;
    dumps.push_back({text(range, static_cast<std::size_t>(dash - range)), text(dash + 1)});
    return true;
}

// Sets the fault "OPTION TYPED: WHY", unless an earlier one is set.
void fault_of(value_fault &fault, const char *option, const char *typed, const char *why) {
    // A non-null typed is the mark that a fault is set, so the first call wins and callers need
    // not check before calling.
    if (fault.typed)
        return;
    fault.typed = typed;
    std::snprintf(fault.before, sizeof fault.before, "%s ", option);
    std::snprintf(fault.after, sizeof fault.after, ": %s", why);
}

// The fault of a value that must be decimal digits: that it is not, where it
// is not, or that it is out of the range.
void decimal_fault(value_fault &fault, const char *option, const char *typed, const char *range) {
    bool digits = *typed != '\0';
    for (const char *p = typed; *p != '\0'; ++p)
        digits = digits && *p >= '0' && *p <= '9';
    // Digits alone mean that the value was out of range, so "--at 0" gets the range as its reason,
    // and "--at 5x" the message with quotes below. An empty text counts as no digits, and the
    // quotes make it visible. With an earlier fault set, fault_of returns without a change.
    if (digits || fault.typed) {
        fault_of(fault, option, typed, range);
        return;
    }
    fault.typed = typed;
    std::snprintf(fault.before, sizeof fault.before, "%s takes decimal digits: \"", option);
    std::snprintf(fault.after, sizeof fault.after, "\"");
}

// The run's values, read from what a command line typed for them.
run_settings run_settings_of(const command &c) {
    run_settings s = {};
    s.cycle = 1;
    // As the KERNAL hands the machine over at SYS, or as a reset leaves the CPU.
    s.regs = c.run.kernal ? registers{0, 0, 0, 0xf6, 0x20, 0} : registers{0, 0, 0, 0xff, 0x24, 0};
    // These stand where --steps and --cycles are absent, so they must be set before read_count
    // writes over them. The last value is true where --cycles or --until was given.
    s.limits = {0, c.run.kernal ? kernal_cycle_limit : default_cycle_limit, -1,
                c.run.cycles != nullptr || c.run.until != nullptr};
    // Taken from the final model, so that "--at 60 --model pal" and the reverse order are judged
    // alike.
    const int cycles = model_of(c.line.model).cycles;
    char range[48];
    if (c.code.at && !read_cycle(c.code.at, cycles, s.cycle)) {
        std::snprintf(range, sizeof range, "not a cycle from 1 to %d", cycles);
        decimal_fault(s.at_fault, "--at", c.code.at, range);
    }
    const char *const counts[] = {c.run.steps, c.run.cycles};
    long long *const limits[] = {&s.limits.steps, &s.limits.cycles};
    const char *const names[] = {"--steps", "--cycles"};
    // The values are checked in a fixed order and the first fault is kept, so with both --vic and
    // --steps unreadable, --steps is reported wherever it was typed.
    for (int i = 0; i < 2; ++i)
        if (counts[i] && !read_count(counts[i], *limits[i]))
            fault_of(s.fault, names[i], counts[i], "not a count from 1 to 1000000000000");
    if (c.run.registers &&
        !read_registers(c.run.registers, s.regs.a, s.regs.x, s.regs.y, s.regs.s, s.regs.p))
        fault_of(s.fault, "--registers", c.run.registers,
                 "not a=V,x=V,y=V,s=V,p=V, each at most once, V up to 255");
    long address = 0;
    // Text that is no number up to 0xffff is not a fault here; the flag just stays false. address
    // is shared and kept on failure: "--entry $1000 --until done" leaves 0x1000 in until as well,
    // so entry and until mean something only when their flags are true.
    s.entry_is_address = c.run.entry && read_number(c.run.entry, 0xffff, address);
    s.entry = static_cast<std::uint16_t>(address);
    s.until_is_address = c.run.until && read_number(c.run.until, 0xffff, address);
    s.until = static_cast<std::uint16_t>(address);
    // Lines count from 0, so the last is one less than their number, and that depends on the
    // model.
    const int last = frame_lines(c.line.model) - 1;
    if (c.run.line && !read_decimal(c.run.line, 0, last, s.line)) {
        std::snprintf(range, sizeof range, "not a line from 0 to %d", last);
        decimal_fault(s.fault, "--line", c.run.line, range);
    }
    // read_args has already refused anything but "old" and "new", so what is left for the old
    // model is "old" or no --cia at all.
    s.parts = {c.run.cia && std::strcmp(c.run.cia, "new") == 0 ? cia_model::new_6526a
                                                               : cia_model::old_6526,
               nullptr, c.run.kernal, false, false};
    for (const char *item : c.run.roms)
        if (!read_rom_item(item, s.roms))
            fault_of(s.fault, "--rom", item, "not NAME=FILE, NAME kernal, basic or chargen");
    for (const char *from_to : c.run.dumps)
        if (!read_dump_range(from_to, s.dumps))
            fault_of(s.fault, "--dump", from_to, "not FROM-TO, each an address or a name");
    s.vic = kernal_registers();
    // The order of the layers matters: the KERNAL's registers, then -s, then --vic, so that a
    // $d015 item in --vic wins over -s. The cast keeps the low eight bits: 257 becomes 1 and -1
    // becomes 0xff.
    s.vic.reg[0x15] = static_cast<std::uint8_t>(c.line.sprites);
    if (c.run.vic) {
        unsigned long long set = 0;
        if (const char *why = read_vic_items(c.run.vic, s.vic.reg, set))
            fault_of(s.fault, "--vic", c.run.vic, why);
    }
    return s;
}

} // namespace

// The model names, for the fault of one that is not among them.
const char model_names[] = "\": no such model; the models are 6569, 8565, pal, 6567r8, 8562, "
                           "ntsc, 6567r56a and ntsc-old, in lower case";

// The argument after an option that takes a value is that value, whatever
// it looks like, even when it reads like an option.
command read_args(int argc, const char *const argv[]) {
    command read = {run_mode::chart, settings{},     code_request{},
                    run_request{},   run_settings{}, usage_fault{}};
    // Keeps the pointers and copies no text, so pass string literals, names from the option table
    // or arguments, never a local buffer. It overrides whatever mode earlier options chose.
    auto usage = [&read](const char *before, const char *typed, const char *after) {
        read.mode = run_mode::usage;
        read.fault = {before, typed, after};
        return read;
    };
    std::uint64_t given = 0;
    for (int i = 1; i < argc; ++i) {
        const option *o = find_option(argv[i]);
        if (!o)
            return usage("unknown option \"", argv[i], "\"");
        given |= bit(o->kind);
        const char *value = nullptr;
        if (o->takes_value) {
            if (++i >= argc)
                return usage(o->name, nullptr, " needs a value");
            value = argv[i];
        }
        switch (o->kind) {
        case option_kind::badline_flag:
            read.line.badline = true;
            break;
        case option_kind::sprite_value:
            read.line.sprites = convert_value(value);
            break;
        case option_kind::model_name:
            if (!find_model(value, read.line.model))
                return usage("--model \"", value, model_names);
            break;
        case option_kind::blocked_flag:
            read.line.blocked = true;
            break;
        case option_kind::table_flag:
            // Later options may overwrite the mode, but broken_combination refuses --table with
            // any code, so the order of the two never decides what runs.
            read.mode = run_mode::table;
            break;
        case option_kind::code_text:
        case option_kind::code_file:
            read.mode = run_mode::code;
            // Both options write the same two fields and no rule forbids giving them together, so
            // the last one typed is used.
            read.code.source = value;
            read.code.from_file = o->kind == option_kind::code_file;
            break;
        case option_kind::at_cycle:
            read.code.at = value;
            break;
        case option_kind::sweep_flag:
            read.code.sweep = true;
            break;
        case option_kind::total_flag:
            read.code.total = true;
            break;
        case option_kind::run_flag:
            // The mode is not touched: --run alone would stay a chart, and it is
            // broken_combination that insists on a code beside it.
            read.run.run = true;
            break;
        case option_kind::prg_file:
            read.mode = run_mode::code;
            read.run.run = true;
            // code.source stays null here, as --code and --code-file are refused beside --prg;
            // whoever reads the code has to look at prg first.
            read.run.prg = value;
            break;
        case option_kind::labels_file:
            read.run.labels = value;
            break;
        case option_kind::entry:
            read.run.entry = value;
            break;
        case option_kind::registers:
            read.run.registers = value;
            break;
        case option_kind::steps:
            read.run.steps = value;
            break;
        case option_kind::cycles:
            read.run.cycles = value;
            break;
        case option_kind::bus_flag:
            read.run.bus = true;
            break;
        case option_kind::frame_flag:
            read.run.frame = true;
            break;
        case option_kind::start_line:
            read.run.line = value;
            break;
        case option_kind::vic_registers:
            read.run.vic = value;
            break;
        case option_kind::until_point:
            read.run.until = value;
            break;
        case option_kind::kernal_flag:
            read.run.kernal = true;
            break;
        case option_kind::rom_image:
            read.run.kernal = true;
            read.run.roms.push_back(value);
            break;
        case option_kind::cia_chip:
            if (std::strcmp(value, "old") != 0 && std::strcmp(value, "new") != 0)
                return usage("--cia \"", value,
                             "\": no such chip; the chips are old (the 6526) and new (the 6526A)");
            read.run.cia = value;
            break;
        case option_kind::dump_range:
            read.run.dumps.push_back(value);
            break;
        case option_kind::names_flag:
            read.run.names = true;
            break;
        case option_kind::show_window:
            read.run.show = value;
            break;
        case option_kind::lines_flag:
            read.run.lines = true;
            break;
        case option_kind::picture_file:
            read.run.picture = value;
            break;
        case option_kind::ascii_flag:
            read.code.ascii = true;
            break;
        case option_kind::define:
            read.code.defines.push_back(value);
            break;
        case option_kind::help:
            // Returns before the combinations are judged, so "--at 3 --help" gives the help
            // although --at has no code. An unknown option ahead of it has already returned a
            // usage fault.
            read.mode = run_mode::help;
            return read;
        case option_kind::version:
            read.mode = run_mode::version;
            return read;
        }
    }
    // Has to wait for the end of the loop, because an option may come before the one it needs, as
    // in "--steps 5 --run --code TEXT".
    if (const char *broken = broken_combination(given))
        return usage(broken, nullptr, "");
    // In the other modes start stays zeroed, with cycle 0 and not 1. An unreadable value does not
    // change the mode, so the caller must look at start.at_fault and start.fault itself.
    if (read.mode == run_mode::code)
        read.start = run_settings_of(read);
    return read;
}
