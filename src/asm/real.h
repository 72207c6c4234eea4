// The functions of real values that sine tables use, computed here to the
// last bit or two of a double, so that the tool needs no maths library.
#pragma once

namespace real {

double trunc(double x); // toward zero
double floor(double x);
double ceil(double x);
double round(double x); // half away from zero
double sqrt(double x);  // 0 for a negative x
double sin(double x);
double cos(double x);
double tan(double x);
double atan(double x);
double asin(double x); // 0 outside -1 to 1
double acos(double x); // 0 outside -1 to 1

inline constexpr double pi = 3.14159265358979323846;

} // namespace real
