#include "asm/real.h"

#include <cstdint>

namespace real {

namespace {

// Past 2^52 every double is whole.
constexpr double whole_from = 4503599627370496.0;

bool is_nan(double x) {
    return x != x;
}

double magnitude(double x) {
    return x < 0 ? -x : x;
}

// sin and cos of r in -pi/4 to pi/4: their Taylor series, to where the next
// term no longer counts.
double sin_near_zero(double r) {
    const double r2 = r * r;
    double term = r, sum = r;
    for (int n = 2; n <= 26; n += 2) {
        term *= -r2 / (n * (n + 1));
        sum += term;
    }
    return sum;
}

double cos_near_zero(double r) {
    const double r2 = r * r;
    double term = 1, sum = 1;
    for (int n = 1; n <= 25; n += 2) {
        term *= -r2 / (n * (n + 1));
        sum += term;
    }
    return sum;
}

// x less the nearest multiple k of pi/2, pi/2 taken in two parts so that
// the difference keeps its bits; quadrant is k mod 4.
double reduced(double x, int &quadrant) {
    constexpr double half_pi_high = 1.57079632673412561417e+00; // its first 33 bits
    constexpr double half_pi_low = 6.07710050650619224932e-11;  // the rest
    const double k = round(x / (pi / 2));
    quadrant = static_cast<int>(static_cast<std::int64_t>(magnitude(k) < 1e15 ? k : 0) & 3);
    return (x - k * half_pi_high) - k * half_pi_low;
}

// atan of x in -1 to 1: halved twice by atan(x) = 2 atan(x / (1 + sqrt(1 +
// x^2))), then its series.
double atan_within_one(double x) {
    for (int i = 0; i < 2; ++i)
        x = x / (1 + sqrt(1 + x * x));
    const double x2 = x * x;
    double power = x, sum = x;
    for (int n = 3; n <= 41; n += 2) {
        power *= -x2;
        sum += power / n;
    }
    return 4 * sum;
}

} // namespace

double trunc(double x) {
    if (is_nan(x) || magnitude(x) >= whole_from)
        return x;
    return static_cast<double>(static_cast<std::int64_t>(x));
}

double floor(double x) {
    const double t = trunc(x);
    return t > x ? t - 1 : t;
}

double ceil(double x) {
    const double t = trunc(x);
    return t < x ? t + 1 : t;
}

double round(double x) {
    const double t = trunc(x);
    if (magnitude(x - t) >= 0.5) // exact: x and t share their high bits
        return x < 0 ? t - 1 : t + 1;
    return t;
}

double sqrt(double x) {
    if (!(x > 0) || x > 1e308)
        return x > 0 ? x : 0;
    // x = m * 4^e with m in 1/4 to 4, and sqrt(x) = sqrt(m) * 2^e.
    double m = x, scale = 1;
    while (m > 4)
        m /= 4, scale *= 2;
    while (m < 0.25)
        m *= 4, scale /= 2;
    double y = 1;
    for (int i = 0; i < 8; ++i)
        y = (y + m / y) / 2;
    return y * scale;
}

namespace {

// sin of r plus quadrant times pi/2.
double sin_in(int quadrant, double r) {
    switch (quadrant & 3) {
    case 0:
        return sin_near_zero(r);
    case 1:
        return cos_near_zero(r);
    case 2:
        return -sin_near_zero(r);
    default:
        return -cos_near_zero(r);
    }
}

} // namespace

double sin(double x) {
    int quadrant = 0;
    const double r = reduced(x, quadrant);
    return sin_in(quadrant, r);
}

double cos(double x) { // sin(x + pi/2)
    int quadrant = 0;
    const double r = reduced(x, quadrant);
    return sin_in(quadrant + 1, r);
}

double tan(double x) {
    return sin(x) / cos(x);
}

double atan(double x) {
    if (is_nan(x))
        return x;
    if (magnitude(x) > 1)
        return (x < 0 ? -pi / 2 : pi / 2) - atan_within_one(1 / x);
    return atan_within_one(x);
}

double asin(double x) {
    if (!(magnitude(x) <= 1))
        return 0;
    if (magnitude(x) == 1)
        return x * (pi / 2);
    return atan(x / sqrt((1 - x) * (1 + x)));
}

double acos(double x) {
    if (!(magnitude(x) <= 1))
        return 0;
    return pi / 2 - asin(x);
}

} // namespace real
