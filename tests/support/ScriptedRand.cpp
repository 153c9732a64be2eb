/*
 * Serves rand from the front of a shared queue: after Script({5, 7}), three calls give 5, 7, 0,
 * leaving drawn 3 and overruns 1.
 */
#include "ScriptedRand.h"

#include <cstdlib>

namespace scripted_rand {
std::deque<int> script;
std::size_t overruns = 0;
std::size_t drawn = 0;
} // namespace scripted_rand

extern "C" int rand() noexcept
{
    scripted_rand::drawn++;
    if (scripted_rand::script.empty()) {
        scripted_rand::overruns++;
        return 0;
    }
    int value = scripted_rand::script.front();
    scripted_rand::script.pop_front();
    return value;
}
