// Replaces the C library's rand for the whole test program with a scripted sequence, so that
// the order and the number of draws can be checked.
#pragma once

#include <cstddef>
#include <deque>

namespace scripted_rand {

// Draws still to be handed out, and how many were asked for past the end of the script
// (each of those answered 0).
extern std::deque<int> script;
extern std::size_t overruns;
extern std::size_t drawn;

inline void Script(std::initializer_list<int> draws)
{
    script.assign(draws.begin(), draws.end());
    overruns = 0;
    drawn = 0;
}

} // namespace scripted_rand
