// The pattern engine against its floor: the time per pixel of whole 640 x 480 pictures, next
// to the time that the bare C-library calls of the same evaluations take, measured side by
// side in one run. The calls come from pattern-math-recorder, which renders each picture
// once with an engine built to record them, counted as the compiled engine makes them (the
// sine and cosine of one angle are one sincos); here they are replayed from flat arrays, in
// the form the engine's loops take.
//
// The arrays hold tens of megabytes, and reading them is no part of the floor: they are
// replayed in chunks that fit the first-level cache, each read once untimed before its calls
// are timed. The reading alone is timed too, and printed beside.
//
// Each picture is rendered and its calls replayed in turn, several times; the best time of
// each side is kept, so that a busy machine disturbs the ratio as little as it can. The
// random compositions are also summed per kind, by the transform whose result reaches the
// pixels (the last one). The run reports the ratios against their target but does not fail
// on them.

#include "Compositions.h"
#include "FunctionInspector.h"
#include "MathCalls.h"
#include "WideLoops.h"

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
using pattern_math::kSinCos;
using pattern_math::kSqrt;

const double kRandomTarget = 1.15;
// Pictures of one field are also set against their calls made in the baseline form's code,
// where floor is a call of the library's for each value: what the calls cost where they are
// not instructions for four values.
const double kOneFieldTarget = 1.5;
const int kPicturesPerComposition = 11;
// 2048 doubles, 16 KiB: a chunk of arguments stays in the first-level cache while its calls
// run, and the two clock reads around it cost some 0.02 ns per call.
const size_t kChunk = 2048;

volatile double sink;

struct Result {
    const Composition* composition = nullptr;
    bool measured = false;
    double renderSeconds = 0;
    double floorSeconds = 0;
    double readSeconds = 0; // reading the floor's arguments, which the floor leaves out
    double callsPerPixel = 0;
    // For a picture of one field, the same calls in the baseline form; 0 for the others.
    double baselineFloorSeconds = 0;
    std::string kind; // the class of the last transform, or "no transform"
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

double SecondsBetween(std::chrono::steady_clock::time_point start,
    std::chrono::steady_clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

struct ReplayTime {
    double calls = 0;
    double reading = 0;
};

// Replays one function's calls, one chunk at a time: each chunk's arguments are first read
// (summed, so that the reading cannot be left out), then its calls are timed, their results
// stored as the engine stores them, with no chain from one call to the next; the results are
// summed afterwards, untimed, so that no call can be left out. The calls run in a loop of
// the form the engine's loops take (RunLoops), so that sqrt and floor, which the compiler
// makes instructions there, cost what they cost in the engine. `CallLoops` takes the chunk's
// arguments (and pow's exponents) and stores the results.
template<auto CallLoops>
void ReplayEach(const std::vector<double>& arguments, const std::vector<double>* seconds,
    bool baseline, ReplayTime& time)
{
    static double results[kChunk];
    double sum = 0;
    const size_t count = arguments.size();
    for (size_t begin = 0; begin < count; begin += kChunk) {
        size_t end = std::min(count, begin + kChunk);
        auto start = std::chrono::steady_clock::now();
        double read = 0;
        for (size_t i = begin; i < end; i++)
            read += arguments[i];
        if (seconds != nullptr) {
            for (size_t i = begin; i < end; i++)
                read += (*seconds)[i];
        }
        sink = read;
        const double* second = seconds != nullptr ? seconds->data() + begin : nullptr;
        auto readDone = std::chrono::steady_clock::now();
        if (baseline)
            pattern_loops::RunBaselineLoops<CallLoops>(arguments.data() + begin, second,
                static_cast<int>(end - begin), static_cast<double*>(results));
        else
            pattern_loops::RunLoops<CallLoops>(arguments.data() + begin, second,
                static_cast<int>(end - begin), static_cast<double*>(results));
        auto called = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(results);
        for (size_t i = begin; i < end; i++)
            sum += results[i - begin];
        time.reading += SecondsBetween(start, readDone);
        time.calls += SecondsBetween(readDone, called);
    }
    sink = sum;
}

PATTERN_LOOPS void SqrtCalls(const double* v, const double*, int count, double* __restrict r)
{
    for (int i = 0; i < count; i++)
        r[i] = std::sqrt(v[i]);
}

PATTERN_LOOPS void AsinCalls(const double* v, const double*, int count, double* __restrict r)
{
    for (int i = 0; i < count; i++)
        r[i] = std::asin(v[i]);
}

PATTERN_LOOPS void SinCalls(const double* v, const double*, int count, double* __restrict r)
{
    for (int i = 0; i < count; i++)
        r[i] = std::sin(v[i]);
}

PATTERN_LOOPS void CosCalls(const double* v, const double*, int count, double* __restrict r)
{
    for (int i = 0; i < count; i++)
        r[i] = std::cos(v[i]);
}

PATTERN_LOOPS void SinCosCalls(const double* v, const double*, int count, double* __restrict r)
{
    for (int i = 0; i < count; i++) {
        double sine;
        double cosine;
        sincos(v[i], &sine, &cosine);
        r[i] = sine + cosine;
    }
}

PATTERN_LOOPS void FloorCalls(const double* v, const double*, int count, double* __restrict r)
{
    for (int i = 0; i < count; i++)
        r[i] = std::floor(v[i]);
}

PATTERN_LOOPS void PowCalls(
    const double* base, const double* exponent, int count, double* __restrict r)
{
    for (int i = 0; i < count; i++)
        r[i] = std::pow(base[i], exponent[i]);
}

// Every recorded call, in the form the engine's loops take on this processor, or (baseline)
// in the form they take where there is no AVX2: there floor is a call of the library's
// for each value and sqrt an instruction for two.
ReplayTime Replay(const MathCalls& calls, bool baseline = false)
{
    ReplayTime time;
    ReplayEach<SqrtCalls>(calls.arguments[kSqrt], nullptr, baseline, time);
    ReplayEach<AsinCalls>(calls.arguments[kAsin], nullptr, baseline, time);
    ReplayEach<SinCalls>(calls.arguments[kSin], nullptr, baseline, time);
    ReplayEach<CosCalls>(calls.arguments[kCos], nullptr, baseline, time);
    ReplayEach<SinCosCalls>(calls.arguments[kSinCos], nullptr, baseline, time);
    ReplayEach<FloorCalls>(calls.arguments[kFloor], nullptr, baseline, time);
    ReplayEach<PowCalls>(calls.arguments[kPow], &calls.exponents, baseline, time);
    return time;
}

// The kind of a composition: the transform whose result reaches the pixels.
std::string KindOf(Function& function)
{
    int32 count = FunctionInspector::Transforms(function).CountItems();
    if (count == 0)
        return "no transform";
    PreCalc* last = FunctionInspector::TransformAt(function, count - 1);
    std::string name = dynamic_cast<Twist*>(last) != nullptr ? "Twist"
        : dynamic_cast<Lens1*>(last) != nullptr              ? "Lens1"
        : dynamic_cast<Func1*>(last) != nullptr              ? "Func1"
                                                             : "another transform";
    return count == 1 ? name + " alone" : name + " last of " + std::to_string(count);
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

    result->kind = KindOf(function);

    double bestRender = std::numeric_limits<double>::infinity();
    double bestFloor = bestRender;
    double bestRead = bestRender;
    const bool oneField = FunctionInspector::Fields(function).CountItems() == 1;
    double bestBaselineFloor = bestRender;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        function.Draw(centre.x, centre.y);
        auto drawn = std::chrono::steady_clock::now();
        ReplayTime replay = Replay(calls);
        double render = SecondsBetween(start, drawn);
        bestRender = std::min(bestRender, render);
        bestFloor = std::min(bestFloor, replay.calls);
        bestRead = std::min(bestRead, replay.reading);
        if (oneField)
            bestBaselineFloor = std::min(bestBaselineFloor, Replay(calls, true).calls);
        state.SetIterationTime(render);
    }
    benchmark::DoNotOptimize(bits.data());

    result->measured = true;
    result->renderSeconds = bestRender;
    result->floorSeconds = bestFloor;
    result->readSeconds = bestRead;
    result->baselineFloorSeconds = oneField ? bestBaselineFloor : 0;
    result->callsPerPixel = static_cast<double>(calls.CallCount()) / kPixels;
    state.counters["ns_px"] = bestRender * 1e9 / kPixels;
    state.counters["floor_ns_px"] = bestFloor * 1e9 / kPixels;
    state.counters["reading_ns_px"] = bestRead * 1e9 / kPixels;
    state.counters["ratio"] = bestRender / bestFloor;
    state.counters["calls_px"] = result->callsPerPixel;
}

std::string TargetText()
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", kRandomTarget);
    return text;
}

struct Totals {
    double render = 0;
    double floor = 0;
    int count = 0;

    void Add(const Result& result)
    {
        render += result.renderSeconds;
        floor += result.floorSeconds;
        count++;
    }
};

void PrintTotals(const char* label, const Totals& totals)
{
    double ratio = totals.render / totals.floor;
    std::printf("%-34s %3d %9.2f %13.2f %7.3f  %s\n", label, totals.count,
        totals.render * 1e9 / (totals.count * kPixels),
        totals.floor * 1e9 / (totals.count * kPixels), ratio,
        ratio <= kRandomTarget ? "met" : "OVER TARGET");
}

void PrintAgainstBaselineCalls()
{
    bool any = false;
    for (const Result& result : results) {
        if (!result.measured || result.baselineFloorSeconds == 0)
            continue;
        if (!any) {
            std::printf("\nPictures of one field against the same calls in the baseline form's "
                        "code (floor a call\nof the library's for each value, sqrt an "
                        "instruction for two); target at most %.2f\n%-14s %9s %13s %7s\n",
                kOneFieldTarget, "picture", "ns/pixel", "calls ns/px", "ratio");
            any = true;
        }
        double ratio = result.renderSeconds / result.baselineFloorSeconds;
        std::printf("%-14s %9.2f %13.2f %7.3f  %s\n", result.composition->name.c_str(),
            result.renderSeconds * 1e9 / kPixels, result.baselineFloorSeconds * 1e9 / kPixels,
            ratio, ratio <= kOneFieldTarget ? "met" : "OVER TARGET");
    }
}

void PrintSummary()
{
    std::printf("\nPattern engine against the bare C-library calls of the same evaluations, as the\n"
                "compiled engine makes them (best of %d whole %d x %d pictures each, no pauses\n"
                "between rings; reading the recorded arguments is left out of the floor and shown\n"
                "beside it)\n\n",
        kPicturesPerComposition, kWidth, kHeight);
    std::printf("%-14s %9s %13s %11s %9s %7s  %s\n", "picture", "ns/pixel", "floor ns/px",
        "reading/px", "calls/px", "ratio", "kind");

    std::vector<std::pair<std::string, Totals>> kinds;
    Totals random;
    for (const Result& result : results) {
        if (!result.measured)
            continue;
        const Composition& composition = *result.composition;
        double ratio = result.renderSeconds / result.floorSeconds;
        std::string note = result.kind;
        if (composition.noLibraryCalls)
            note += "; no library call of its own: the floor is only the quantisation's "
                    "floor()";
        std::printf("%-14s %9.2f %13.2f %11.2f %9.2f %7.3f  %s\n", composition.name.c_str(),
            result.renderSeconds * 1e9 / kPixels, result.floorSeconds * 1e9 / kPixels,
            result.readSeconds * 1e9 / kPixels, result.callsPerPixel, ratio, note.c_str());
        if (!composition.random)
            continue;
        random.Add(result);
        auto kind = std::find_if(kinds.begin(), kinds.end(),
            [&](const std::pair<std::string, Totals>& entry) { return entry.first == result.kind; });
        if (kind == kinds.end())
            kind = kinds.insert(kinds.end(), { result.kind, Totals() });
        kind->second.Add(result);
    }
    PrintAgainstBaselineCalls();
    if (random.count == 0)
        return;

    std::sort(kinds.begin(), kinds.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    std::printf("\nRandom compositions by kind (the transform that reaches the pixels); target at "
                "most %s\n%-34s %3s %9s %13s %7s\n",
        TargetText().c_str(), "kind", "n", "ns/pixel", "floor ns/px", "ratio");
    for (const auto& kind : kinds)
        PrintTotals(kind.first.c_str(), kind.second);
    PrintTotals("all random compositions", random);
    if (random.render / random.floor > kRandomTarget)
        std::printf("(Not counted as a failure.)\n");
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
        results.emplace_back();
        results.back().composition = &composition;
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
