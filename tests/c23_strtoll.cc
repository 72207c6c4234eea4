// strtoll as C libraries that follow C23 read it (glibc from 2.38 under
// _GNU_SOURCE, as __isoc23_strtoll): under base 0 or 2, "0b" or "0B" before
// a binary digit starts a binary number. Linked into one test only, in place
// of the C library's, to show that the tool's values do not change with it.
// No header here: one would rename strtoll to __isoc23_strtoll on such a
// library, and both names are defined below.

extern "C" long strtol(const char *text, char **end, int base);

static_assert(sizeof(long) == sizeof(long long), "strtol stands in for strtoll");

static bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

static bool is_bit(char c) {
    return c == '0' || c == '1';
}

static long long c23_reading(const char *text, char **end, int base) {
    const char *p = text;
    while (is_space(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if ((base != 0 && base != 2) || p[0] != '0' || (p[1] != 'b' && p[1] != 'B') || !is_bit(p[2]))
        return strtol(text, end, base);
    long long value = 0;
    for (p += 2; is_bit(*p); ++p)
        value = 2 * value + (*p - '0'); // the test's numbers are short
    if (end)
        *end = const_cast<char *>(p);
    return negative ? -value : value;
}

extern "C" long long strtoll(const char *text, char **end, int base) {
    return c23_reading(text, end, base);
}

extern "C" long long __isoc23_strtoll(const char *text, char **end, int base) {
    return c23_reading(text, end, base);
}
