#include "args.h"

#include <cstdlib>
#include <cstring>

namespace {

enum class option_kind {
    badline_flag,
    sprite_value,
    model_name,
    blocked_flag,
    table_flag,
    help,
    version
};

struct option {
    const char *name;
    option_kind kind;
};

// Options are whole arguments, matched exactly: no clustering, no joined
// values, no abbreviations.
const option options[] = {
    {"-b",        option_kind::badline_flag},
    {"--badline", option_kind::badline_flag},
    {"-s",        option_kind::sprite_value},
    {"--sprites", option_kind::sprite_value},
    {"--model",   option_kind::model_name  },
    {"--blocked", option_kind::blocked_flag},
    {"--table",   option_kind::table_flag  },
    {"--help",    option_kind::help        },
    {"--version", option_kind::version     },
};

const option *find_option(const char *arg) {
    for (const option &o : options)
        if (std::strcmp(arg, o.name) == 0)
            return &o;
    return nullptr;
}

// The white space that strtol skips in the C locale: space, \t, \n, \v, \f, \r.
bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Newer C libraries read a "0b" prefix as binary under base 0. The tool's
// values are decimal, hexadecimal or octal on every platform, so there the
// number is the lone "0" in front of the b.
bool has_binary_prefix(const char *text) {
    while (is_space(*text))
        ++text;
    if (*text == '+' || *text == '-')
        ++text;
    return text[0] == '0' && (text[1] == 'b' || text[1] == 'B');
}

} // namespace

std::int32_t convert_value(const char *text) {
    if (has_binary_prefix(text))
        return 0;
    // long long has at least 64 bits, so clamping its result gives the
    // 32-bit saturation on every platform.
    const long long value = std::strtoll(text, nullptr, 0);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// The argument after "-s" is its value, and the one after "--model" its
// name, whatever it looks like, even when it reads like an option.
args_result read_args(int argc, const char *const argv[], run_request &request) {
    run_request read = request;
    for (int i = 1; i < argc; ++i) {
        const option *o = find_option(argv[i]);
        if (!o)
            return args_result::unrecognised;
        switch (o->kind) {
        case option_kind::badline_flag:
            read.line.badline = 1;
            read.line_given = true;
            break;
        case option_kind::sprite_value:
            if (++i >= argc)
                return args_result::unrecognised;
            read.line.sprites = convert_value(argv[i]);
            read.line_given = true;
            break;
        case option_kind::model_name:
            if (++i >= argc || !find_model(argv[i], read.line.model))
                return args_result::unrecognised;
            break;
        case option_kind::blocked_flag:
            read.line.blocked = true;
            break;
        case option_kind::table_flag:
            read.table = true;
            break;
        case option_kind::help:
            return args_result::help;
        case option_kind::version:
            return args_result::version;
        }
    }
    // The table holds every setting already.
    if (read.table && read.line_given)
        return args_result::unrecognised;
    request = read;
    return args_result::ok;
}
