// Where the saver's screens go, and what each choice implies for a run.
#pragma once

#include <platform/Presentation.h>

#include <memory>

struct SavingOptions;

enum class Presentation {
    kFullScreen,
    kWindow,
    kRecording,
    // An X window that another program owns: XScreenSaver's, or the root window (0).
    kForeignWindow,
    // Frames down a socket to the settings window, which shows them as its preview.
    kFrameStream,
};

// What the command line asked for. Where several are set, the first in this order wins; none
// set means full screen.
struct PresentationRequest {
    bool record = false; // the record command
    bool stream = false; // --preview-fd
    bool hack = false;   // --root or --window-id
    bool window = false; // --window
};

struct PresentationTraits {
    Presentation presentation;
    // The flag of PresentationRequest that picks it; null for the default.
    bool PresentationRequest::*pickedBy;
    // Stored values are read, and changed ones written back. A hack runs with what its
    // host gives on the command line: XScreenSaver leaves out an option at its default, so
    // a stored value would run in its place.
    bool usesStore;
    // A key, a click or a mouse move ends the run.
    bool inputEnds;
    // The host's window is full screen: it stays off the desktop behind the saver's
    // screen, and is shown only to carry the module's message when the display is refused.
    bool hostWindowFullScreen;
    // Draws into a window another program gave: the run ends when that window goes, and
    // fails when it cannot be drawn into.
    bool givenWindow;
    // No screen on a display: the presenter ends the run, and its errors name its file or
    // socket.
    bool offScreen;
    // Makes a file, with no display needed; its name is printed once it is complete.
    bool recordsFile;
    std::unique_ptr<platform::ScreenPresenter> (*makePresenter)(const SavingOptions& options);
};

const PresentationTraits& TraitsOf(Presentation presentation);
Presentation PresentationFor(const PresentationRequest& request);
