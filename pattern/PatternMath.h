// The C library's double-precision functions, as the pattern engine calls them. They are
// gathered here so that a benchmark can build the engine once more with
// WHIRLPANE_RECORD_MATH defined and record every call with its arguments; normal builds call
// the library directly.
#pragma once

#include <cmath>

namespace pattern_math {

enum MathFunction { kSqrt, kAsin, kSin, kCos, kSinCos, kPow, kFloor, kMathFunctionCount };

// Defined by the program that records: every wrapper below hands it its arguments (second is
// pow's exponent, 0 for the others) before it calls the library.
void Record(MathFunction function, double argument, double second);

#ifdef WHIRLPANE_RECORD_MATH
#define PATTERN_MATH_RECORD(function, argument, second) Record(function, argument, second)
#else
#define PATTERN_MATH_RECORD(function, argument, second) ((void)0)
#endif

inline double Sqrt(double v)
{
    PATTERN_MATH_RECORD(kSqrt, v, 0);
    return std::sqrt(v);
}

inline double Asin(double v)
{
    PATTERN_MATH_RECORD(kAsin, v, 0);
    return std::asin(v);
}

inline double Sin(double v)
{
    PATTERN_MATH_RECORD(kSin, v, 0);
    return std::sin(v);
}

inline double Cos(double v)
{
    PATTERN_MATH_RECORD(kCos, v, 0);
    return std::cos(v);
}

// The sine and the cosine of one angle: the compiler makes the two calls one sincos, and the
// recording counts it as the one call it is.
inline void SinCos(double v, double* sine, double* cosine)
{
    PATTERN_MATH_RECORD(kSinCos, v, 0);
    *sine = std::sin(v);
    *cosine = std::cos(v);
}

inline double Pow(double base, double exponent)
{
    PATTERN_MATH_RECORD(kPow, base, exponent);
    return std::pow(base, exponent);
}

inline double Floor(double v)
{
    PATTERN_MATH_RECORD(kFloor, v, 0);
    return std::floor(v);
}

} // namespace pattern_math
