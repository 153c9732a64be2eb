// One running saver: it owns the full-screen display and the two worker threads.
#pragma once

class BWindowScreen;
class CycleThread;
class DrawThread;

class ScreenSaver {
public:
    // Takes the display in the given space and starts both threads. `error` receives the
    // display's status; on a failure nothing runs, and the caller destroys the object.
    ScreenSaver(unsigned long space, long* error);
    // Stops the drawing thread, then the cycler, then closes the display.
    ~ScreenSaver();

    ScreenSaver(const ScreenSaver&) = delete;
    ScreenSaver& operator=(const ScreenSaver&) = delete;

private:
    BWindowScreen* screen_;
    DrawThread* drawThread_;
    CycleThread* cycleThread_;

    friend class ThreadsInspector;
};
