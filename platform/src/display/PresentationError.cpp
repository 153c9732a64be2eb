/*
 * Holds the latest presentation error and its no-display flag, set together under one lock.
 */
#include "display/PresentationError.h"

#include <platform/Presenters.h>

#include <mutex>

namespace platform {

namespace {

std::mutex gErrorLock;
std::string gError;
bool gNoDisplay = false;

} // namespace

void SetPresentationError(const std::string& message, bool noDisplay)
{
    std::lock_guard<std::mutex> lock(gErrorLock);
    gError = message;
    gNoDisplay = noDisplay;
}

std::string LastPresentationError()
{
    std::lock_guard<std::mutex> lock(gErrorLock);
    // The string is copied before the lock is released, so later errors leave the caller's copy
    // alone.
    return gError;
}

bool LastPresentationFoundNoDisplay()
{
    std::lock_guard<std::mutex> lock(gErrorLock);
    return gNoDisplay;
}

} // namespace platform
