// The saver's two worker threads: the palette cycler and the picture drawer.
#pragma once

#include <OS.h>
#include <SupportDefs.h>

class BWindowScreen;

// A worker thread. Construction spawns it suspended (the subclass resumes it once its own
// members are set); destruction clears running_ and waits for the thread to end.
class Thread {
public:
    explicit Thread(thread_func function);
    ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    long WaitFor(long* exitValue);

protected:
    // Polled by the worker, cleared by whoever stops it: accessed atomically.
    bool KeepRunning() const;

    bool running_;
    thread_id thread_;

    friend class ThreadsInspector;
};

// Rotates a black-to-colour ramp through each palette half; the upper half only once the
// drawing thread has finished its first picture and the gap after it.
class CycleThread : public Thread {
public:
    explicit CycleThread(BWindowScreen* screen);

    static int32 Cycling(CycleThread* self);

private:
    // Written once by the drawing thread, read by the cycler at every step.
    bool cycleSecondHalf_;
    BWindowScreen* screen_;

    friend class DrawThread;
    friend class ThreadsInspector;
};

// Draws pictures one after the other, alternating between the two palette halves.
class DrawThread : public Thread {
public:
    DrawThread(BWindowScreen* screen, CycleThread* cycleThread);

    static int32 Drawing(DrawThread* self);

private:
    BWindowScreen* screen_;
    CycleThread* cycleThread_;

    friend class ThreadsInspector;
};
