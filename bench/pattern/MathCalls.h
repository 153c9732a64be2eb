// Every C-library call that rendering one picture makes, grouped by function, as the math
// recorder hands it to the benchmark through a pipe.
#pragma once

#include "PatternMath.h"

#include <SupportDefs.h>

#include <cstdio>
#include <vector>

namespace pattern_bench {

struct MathCalls {
    uint64 pictureHash = 0;
    // The argument of every call, per function, in call order.
    std::vector<double> arguments[pattern_math::kMathFunctionCount];
    // Pow's exponents, beside its bases in arguments[kPow].
    std::vector<double> exponents;

    size_t CallCount() const
    {
        size_t count = 0;
        for (const std::vector<double>& calls : arguments)
            count += calls.size();
        return count;
    }
};

namespace math_calls_detail {

const uint64 kMagic = 0x57504d4154484331ull; // "WPMATHC1"

inline bool WriteValues(std::FILE* file, const std::vector<double>& values)
{
    uint64 count = values.size();
    return std::fwrite(&count, sizeof count, 1, file) == 1
        && std::fwrite(values.data(), sizeof(double), values.size(), file) == values.size();
}

inline bool ReadValues(std::FILE* file, std::vector<double>& values)
{
    uint64 count = 0;
    if (std::fread(&count, sizeof count, 1, file) != 1 || count > (uint64(1) << 32))
        return false;
    values.resize(count);
    return std::fread(values.data(), sizeof(double), count, file) == count;
}

} // namespace math_calls_detail

inline bool WriteMathCalls(std::FILE* file, const MathCalls& calls)
{
    using namespace math_calls_detail;
    bool ok = std::fwrite(&kMagic, sizeof kMagic, 1, file) == 1
        && std::fwrite(&calls.pictureHash, sizeof calls.pictureHash, 1, file) == 1;
    for (const std::vector<double>& values : calls.arguments)
        ok = ok && WriteValues(file, values);
    return ok && WriteValues(file, calls.exponents) && std::fflush(file) == 0;
}

inline bool ReadMathCalls(std::FILE* file, MathCalls& calls)
{
    using namespace math_calls_detail;
    uint64 magic = 0;
    bool ok = std::fread(&magic, sizeof magic, 1, file) == 1 && magic == kMagic
        && std::fread(&calls.pictureHash, sizeof calls.pictureHash, 1, file) == 1;
    for (std::vector<double>& values : calls.arguments)
        ok = ok && ReadValues(file, values);
    return ok && ReadValues(file, calls.exponents)
        && calls.exponents.size() == calls.arguments[pattern_math::kPow].size();
}

} // namespace pattern_bench
