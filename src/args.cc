#include "args.h"

#include <algorithm>
#include <cstring>

namespace {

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
    help,
    version
};

struct option {
    char name[12]; // in place: a pointer would be one more relocation a run
    option_kind kind;
};

// Options are whole arguments, matched exactly: no clustering, no joined
// values, no abbreviations.
const option options[] = {
    {"-b",          option_kind::badline_flag},
    {"--badline",   option_kind::badline_flag},
    {"-s",          option_kind::sprite_value},
    {"--sprites",   option_kind::sprite_value},
    {"--model",     option_kind::model_name  },
    {"--blocked",   option_kind::blocked_flag},
    {"--table",     option_kind::table_flag  },
    {"--code",      option_kind::code_text   },
    {"--code-file", option_kind::code_file   },
    {"--at",        option_kind::at_cycle    },
    {"--sweep",     option_kind::sweep_flag  },
    {"--help",      option_kind::help        },
    {"--version",   option_kind::version     },
};

const option *find_option(const char *arg) {
    for (const option &o : options)
        if (std::strcmp(arg, o.name) == 0)
            return &o;
    return nullptr;
}

unsigned bit(option_kind kind) {
    return 1u << static_cast<unsigned>(kind);
}

// The combinations that make no sense, judged once every argument is read:
// the table holds every setting already, --at and --sweep need a code and
// exclude each other, and a code runs on a chart's line alone.
bool combines(unsigned given) {
    const unsigned line = bit(option_kind::badline_flag) | bit(option_kind::sprite_value);
    const unsigned code = bit(option_kind::code_text) | bit(option_kind::code_file);
    const unsigned table = bit(option_kind::table_flag);
    const unsigned at = bit(option_kind::at_cycle), sweep = bit(option_kind::sweep_flag);
    if ((given & table) && (given & line))
        return false;
    if ((given & (at | sweep)) && !(given & code))
        return false;
    if ((given & at) && (given & sweep))
        return false;
    return !(given & code) || !(given & (table | bit(option_kind::blocked_flag)));
}

// The white space that strtol skips in the C locale: space, \t, \n, \v, \f, \r.
bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The value of a digit in any base up to 16; more than any base for the rest.
int digit_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 16;
}

} // namespace

// By hand rather than through strtoll, so that the value is the same on
// every C library and word size: a C23 library reads "0b" as binary, and a
// 64-bit long does not stop at 32 bits.
std::int32_t convert_value(const char *text) {
    const char *p = text;
    while (is_space(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    // Past either 32-bit bound, however many digits follow.
    const std::int64_t beyond = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    for (; digit_value(*p) < base; ++p)
        magnitude = std::min(beyond, magnitude * base + digit_value(*p));
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

bool read_cycle(const char *text, int cycles, int &cycle) {
    int value = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = std::min(10 * value + (*p - '0'), cycles + 1);
    }
    if (*text == '\0' || value < 1 || value > cycles)
        return false;
    cycle = value;
    return true;
}

// The argument after an option that takes a value is that value, whatever
// it looks like, even when it reads like an option.
command read_args(int argc, const char *const argv[]) {
    const command usage = {run_mode::usage, settings{}, code_request{}};
    command read = {run_mode::chart, settings{}, code_request{}};
    unsigned given = 0;
    for (int i = 1; i < argc; ++i) {
        const option *o = find_option(argv[i]);
        if (!o)
            return usage;
        given |= bit(o->kind);
        switch (o->kind) {
        case option_kind::badline_flag:
            read.line.badline = true;
            break;
        case option_kind::sprite_value:
            if (++i >= argc)
                return usage;
            read.line.sprites = convert_value(argv[i]);
            break;
        case option_kind::model_name:
            if (++i >= argc || !find_model(argv[i], read.line.model))
                return usage;
            break;
        case option_kind::blocked_flag:
            read.line.blocked = true;
            break;
        case option_kind::table_flag:
            read.mode = run_mode::table;
            break;
        case option_kind::code_text:
        case option_kind::code_file:
            if (++i >= argc)
                return usage;
            read.mode = run_mode::code;
            read.code.source = argv[i];
            read.code.from_file = o->kind == option_kind::code_file;
            break;
        case option_kind::at_cycle:
            if (++i >= argc)
                return usage;
            read.code.at = argv[i];
            break;
        case option_kind::sweep_flag:
            read.code.sweep = true;
            break;
        case option_kind::help:
            return {run_mode::help, read.line, read.code};
        case option_kind::version:
            return {run_mode::version, read.line, read.code};
        }
    }
    return combines(given) ? read : usage;
}
