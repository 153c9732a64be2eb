#include "ModuleDriver.h"

#include "BlanketBlock.h"
#include "ScreenSaverCalls.h"

#include <ScreenSaver.h>

namespace {

// The six C entry points. module_initialize comes first and module_cleanup last, each once
// per run: cleanup is what hands the settings back.
class BlanketDriver : public ModuleDriver {
public:
    BlanketDriver(const Addon& addon, const BMessage& given)
        : ModuleDriver(addon, given)
    {
    }

    bool StartSaving(BView* view) override
    {
        Initialize();
        addon_.startSaving(view);
        return true;
    }

    bool StartConfig(BView* panel, BView*) override
    {
        Initialize();
        addon_.startConfig(panel);
        return true;
    }

    void StopSaving() override
    {
        if (!initialized_)
            return;
        addon_.stopSaving();
        TakeBack();
    }

    void StopConfig() override
    {
        if (!initialized_)
            return;
        addon_.stopConfig();
        TakeBack();
    }

private:
    void Initialize()
    {
        block_ = MakeBlanketBlock(archive_);
        addon_.initialize(block_, block_ != nullptr ? sizeof(BlanketBlock) : 0);
        initialized_ = true;
    }

    void TakeBack()
    {
        // The block is freed there, with whatever record the module handed back.
        TakeBackBlanketBlock(addon_, block_, &archive_, &error_);
        block_ = nullptr;
        initialized_ = false;
    }

    BlanketBlock* block_ = nullptr;
    bool initialized_ = false;
};

// The BScreenSaver that instantiate_screen_saver makes, each answer it gives checked.
class ScreenSaverDriver : public ModuleDriver {
public:
    ScreenSaverDriver(const Addon& addon, const BMessage& given)
        : ModuleDriver(addon, given)
    {
    }

    ~ScreenSaverDriver() override { delete saver_; }

    bool StartSaving(BView* view) override
    {
        saver_ = addon_.instantiate(&archive_, 0);
        error_ = StartScreenSaver(addon_, saver_, view);
        if (!error_.empty())
            return false;
        started_ = true;
        // Frame 0 is where the module starts its work.
        saver_->Draw(view, 0);
        return true;
    }

    bool StartConfig(BView* panel, BView* previewArea) override
    {
        saver_ = addon_.instantiate(&archive_, 0);
        error_ = CheckScreenSaver(addon_, saver_);
        if (!error_.empty())
            return false;
        started_ = true;
        // The preferences ask for a preview first. This module declines it, so the host
        // runs its own preview.
        saver_->StartSaver(previewArea, true);
        saver_->StartConfig(panel);
        return true;
    }

    void StopSaving() override
    {
        if (started_)
            saver_->StopSaver();
        TakeBack();
    }

    void StopConfig() override
    {
        if (started_)
            saver_->StopConfig();
        TakeBack();
    }

private:
    // The settings are read before the object goes, and only from one that started.
    void TakeBack()
    {
        if (started_)
            error_ = SaveScreenSaverState(addon_, saver_, &archive_);
        started_ = false;
        delete saver_;
        saver_ = nullptr;
    }

    BScreenSaver* saver_ = nullptr;
    bool started_ = false;
};

} // namespace

std::unique_ptr<ModuleDriver> MakeModuleDriver(const Addon& addon, bool blanket,
    const BMessage& given)
{
    if (blanket)
        return std::make_unique<BlanketDriver>(addon, given);
    return std::make_unique<ScreenSaverDriver>(addon, given);
}
