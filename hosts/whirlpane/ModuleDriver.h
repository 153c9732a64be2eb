// The host's side of the add-on's two interfaces: the Blanket C entry points with their
// 12-byte block, and the object instantiate_screen_saver makes. Commands drive the add-on
// through this and never ask which interface it is.
#pragma once

#include "Addon.h"

#include <Message.h>

#include <memory>
#include <string>

class BView;

class ModuleDriver {
public:
    virtual ~ModuleDriver() = default;
    ModuleDriver(const ModuleDriver&) = delete;
    ModuleDriver& operator=(const ModuleDriver&) = delete;

    // Saving into `view`, a view of the host's window. False when the add-on answered
    // wrongly; Error() says how.
    virtual bool StartSaving(BView* view) = 0;
    // The panel built in `panel`; `previewArea` is where the preferences ask the module for
    // a preview. False when the add-on answered wrongly.
    virtual bool StartConfig(BView* panel, BView* previewArea) = 0;
    // Each stops what its start began and takes the settings back from the module; after a
    // start that failed, or none, they only let go of what the add-on made.
    virtual void StopSaving() = 0;
    virtual void StopConfig() = 0;

    // What the module holds: what it was given, until a stop takes back what it has then.
    const BMessage& Settings() const { return archive_; }
    // What the add-on did wrong, or empty.
    const std::string& Error() const { return error_; }

protected:
    ModuleDriver(const Addon& addon, const BMessage& given)
        : addon_(addon)
        , archive_(given)
    {
    }

    const Addon& addon_;
    BMessage archive_;
    std::string error_;
};

// The driver of the interface that `blanket` names, handing the module `given`.
std::unique_ptr<ModuleDriver> MakeModuleDriver(const Addon& addon, bool blanket,
    const BMessage& given);
