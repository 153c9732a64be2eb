// Lets tests reach the worker threads' flags and ids.
#pragma once

#include "ScreenSaver.h"
#include "Threads.h"

#include <atomic>

// Reaches private state of the workers and the saver, going through atomic references for the two
// flags because a worker may be using them at the same moment.
class ThreadsInspector {
public:
    static bool Running(const Thread& thread)
    {
        // The cast is needed because atomic_ref<bool> binds only to a non-const bool; load()
        // writes nothing.
        return std::atomic_ref<bool>(const_cast<bool&>(thread.running_)).load();
    }
    static void SetRunning(Thread& thread, bool value) { std::atomic_ref<bool>(thread.running_).store(value); }
    static thread_id Id(const Thread& thread) { return thread.thread_; }
    static bool CyclesSecondHalf(const CycleThread& thread)
    {
        return std::atomic_ref<bool>(const_cast<bool&>(thread.cycleSecondHalf_)).load();
    }
    static void SetCycleSecondHalf(CycleThread& thread, bool value)
    {
        std::atomic_ref<bool>(thread.cycleSecondHalf_).store(value);
    }
    // Null after a refused start, like the two thread pointers below.
    static BWindowScreen* Screen(const ScreenSaver& saver) { return saver.screen_; }
    static DrawThread* Drawer(const ScreenSaver& saver) { return saver.drawThread_; }
    static CycleThread* Cycler(const ScreenSaver& saver) { return saver.cycleThread_; }
};
