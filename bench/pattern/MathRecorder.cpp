// Renders one benchmark picture with the engine built to record its C-library calls, and
// writes the calls to standard output for the benchmark to replay.
//
//   pattern-math-recorder COMPOSITION
//
// It is a program of its own because it holds the recording build of the engine: the
// benchmark links the real one, and one program cannot hold both.

#include "Compositions.h"
#include "MathCalls.h"

#include <cstdio>
#include <vector>

namespace {

pattern_bench::MathCalls recorded;
bool recording = false;

} // namespace

void pattern_math::Record(MathFunction function, double argument, double second)
{
    if (!recording)
        return;
    recorded.arguments[function].push_back(argument);
    if (function == kPow)
        recorded.exponents.push_back(second);
}

int main(int argc, char** argv)
{
    using namespace pattern_bench;
    const Composition* composition = argc == 2 ? FindComposition(argv[1]) : nullptr;
    if (composition == nullptr) {
        std::fprintf(stderr, "usage: pattern-math-recorder COMPOSITION\n");
        return 2;
    }

    DrawWithoutPauses();
    std::vector<uint8> bits(kPixels);
    bool running = true;
    Function function(&running, bits.data(), kWidth, kHeight, 0);
    // Only the picture's calls count, not those that building the composition makes.
    Centre centre = Compose(*composition, function);
    recording = true;
    function.Draw(centre.x, centre.y);
    recording = false;

    recorded.pictureHash = PictureHash(bits.data());
    if (!WriteMathCalls(stdout, recorded)) {
        std::perror("pattern-math-recorder: writing the calls");
        return 1;
    }
    return 0;
}
