// The application object: one per process, reachable as be_app.
#pragma once

#include <Looper.h>
#include <SupportDefs.h>

#include <string>

class BApplication : public BLooper {
public:
    explicit BApplication(const char* signature);
    ~BApplication() override;

    const char* Signature() const { return signature_.c_str(); }

    // Hides the mouse pointer until it next moves.
    void ObscureCursor();
    bool IsCursorHidden() const;

private:
    std::string signature_;
};

extern BApplication* be_app;
