/*
 * Keeps the latest error message in one string under a mutex; readers get a copy made while the
 * lock is held.
 */
#include "PresentationError.h"

#include <platform/Presenters.h>

#include <mutex>

namespace platform {

namespace {

std::mutex gErrorLock;
std::string gError;

} // namespace

void SetPresentationError(const std::string& message)
{
    std::lock_guard<std::mutex> lock(gErrorLock);
    gError = message;
}

std::string LastPresentationError()
{
    std::lock_guard<std::mutex> lock(gErrorLock);
    return gError;
}

} // namespace platform
