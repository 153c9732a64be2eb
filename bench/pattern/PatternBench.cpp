// The pattern engine against its floor: the time per pixel of whole 640 x 480 pictures, next
// to the time that the bare C-library calls of the same evaluations take, measured side by
// side in one run. The calls come from pattern-math-recorder, which renders each picture
// once with an engine built to record them; here they are replayed from flat arrays.
//
// Each picture is rendered and its calls replayed in turn, several times; the best time of
// each side is kept, so that a busy machine disturbs the ratio as little as it can. The run
// reports the ratio against its target but does not fail on it.

#include "Compositions.h"
#include "MathCalls.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace pattern_bench;
using pattern_math::kAsin;
using pattern_math::kCos;
using pattern_math::kFloor;
using pattern_math::kPow;
using pattern_math::kSin;
using pattern_math::kSqrt;

const double kRandomTarget = 1.25;
const int kPicturesPerComposition = 11;

volatile double sink;

struct Result {
    const Composition* composition;
    bool measured = false;
    double renderSeconds = 0;
    double floorSeconds = 0;
    double callsPerPixel = 0;
};

std::vector<Result> results;
bool failed = false;

bool RecordCalls(const Composition& composition, MathCalls& calls)
{
    std::string command = "'" WHIRLPANE_MATH_RECORDER "' " + composition.name;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    bool ok = ReadMathCalls(pipe, calls);
    return pclose(pipe) == 0 && ok;
}

// One loop per function over its own array, each summed into the sink so that no call can
// be left out. (Where the engine takes the sine and the cosine of one angle, the compiler may
// make that one sincos call; the floor replays the two calls that the source makes.)
template<typename Call>
void ReplayEach(const std::vector<double>& arguments, Call call)
{
    double sum = 0;
    for (double argument : arguments)
        sum += call(argument);
    sink = sum;
}

void Replay(const MathCalls& calls)
{
    ReplayEach(calls.arguments[kSqrt], [](double v) { return std::sqrt(v); });
    ReplayEach(calls.arguments[kAsin], [](double v) { return std::asin(v); });
    ReplayEach(calls.arguments[kSin], [](double v) { return std::sin(v); });
    ReplayEach(calls.arguments[kCos], [](double v) { return std::cos(v); });
    ReplayEach(calls.arguments[kFloor], [](double v) { return std::floor(v); });
    const std::vector<double>& bases = calls.arguments[kPow];
    double sum = 0;
    for (size_t i = 0; i < bases.size(); i++)
        sum += std::pow(bases[i], calls.exponents[i]);
    sink = sum;
}

double SecondsBetween(std::chrono::steady_clock::time_point start,
    std::chrono::steady_clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

void BM_Picture(benchmark::State& state, Result* result)
{
    const Composition& composition = *result->composition;
    MathCalls calls;
    if (!RecordCalls(composition, calls)) {
        failed = true;
        state.SkipWithError("the math recorder failed");
        return;
    }

    std::vector<uint8> bits(kPixels);
    bool running = true;
    Function function(&running, bits.data(), kWidth, kHeight, 0);
    Centre centre = Compose(composition, function);
    // The replayed calls are only this picture's if both builds drew the same picture.
    function.Draw(centre.x, centre.y);
    if (PictureHash(bits.data()) != calls.pictureHash) {
        failed = true;
        state.SkipWithError("the recording build drew another picture");
        return;
    }

    double bestRender = std::numeric_limits<double>::infinity();
    double bestFloor = bestRender;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        function.Draw(centre.x, centre.y);
        auto drawn = std::chrono::steady_clock::now();
        Replay(calls);
        auto replayed = std::chrono::steady_clock::now();
        double render = SecondsBetween(start, drawn);
        bestRender = std::min(bestRender, render);
        bestFloor = std::min(bestFloor, SecondsBetween(drawn, replayed));
        state.SetIterationTime(render);
    }
    benchmark::DoNotOptimize(bits.data());

    result->measured = true;
    result->renderSeconds = bestRender;
    result->floorSeconds = bestFloor;
    result->callsPerPixel = static_cast<double>(calls.CallCount()) / kPixels;
    state.counters["ns_px"] = bestRender * 1e9 / kPixels;
    state.counters["floor_ns_px"] = bestFloor * 1e9 / kPixels;
    state.counters["ratio"] = bestRender / bestFloor;
    state.counters["calls_px"] = result->callsPerPixel;
}

std::string TargetText()
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", kRandomTarget);
    return text;
}

void PrintSummary()
{
    std::printf("\nPattern engine against the bare C-library calls of the same evaluations\n"
                "(best of %d whole %d x %d pictures each, no pauses between rings)\n\n",
        kPicturesPerComposition, kWidth, kHeight);
    std::printf("%-14s %9s %13s %9s %7s\n", "picture", "ns/pixel", "floor ns/px", "calls/px",
        "ratio");

    double randomRender = 0;
    double randomFloor = 0;
    int randomCount = 0;
    for (const Result& result : results) {
        if (!result.measured)
            continue;
        const Composition& composition = *result.composition;
        double ratio = result.renderSeconds / result.floorSeconds;
        std::string note;
        if (composition.noLibraryCalls)
            note = "  no library call of its own: the floor is only the quantisation's "
                   "floor(), no target";
        else if (composition.random)
            note = (ratio <= kRandomTarget ? "  within " : "  above ") + TargetText();
        std::printf("%-14s %9.2f %13.2f %9.2f %7.3f%s\n", composition.name.c_str(),
            result.renderSeconds * 1e9 / kPixels, result.floorSeconds * 1e9 / kPixels,
            result.callsPerPixel, ratio, note.c_str());
        if (composition.random) {
            randomRender += result.renderSeconds;
            randomFloor += result.floorSeconds;
            randomCount++;
        }
    }
    if (randomCount == 0)
        return;

    double ratio = randomRender / randomFloor;
    std::printf("\nRandom compositions, all %d together: %.2f ns/pixel against a floor of %.2f, "
                "ratio %.3f, target at most %s: %s\n",
        randomCount, randomRender * 1e9 / (randomCount * kPixels),
        randomFloor * 1e9 / (randomCount * kPixels), ratio, TargetText().c_str(),
        ratio <= kRandomTarget ? "PASS" : "OVER TARGET");
    if (ratio > kRandomTarget)
        std::printf("(Not counted as a failure: on a busy machine run it again.)\n");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    DrawWithoutPauses();
    results.reserve(Compositions().size());
    for (const Composition& composition : Compositions()) {
        results.push_back({ &composition });
        benchmark::RegisterBenchmark(
            ("picture/" + composition.name).c_str(), BM_Picture, &results.back())
            ->Iterations(kPicturesPerComposition)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    PrintSummary();
    return failed ? 1 : 0;
}
