// The clipboard: what the user copied, as data of a message under a MIME type ("text/plain"
// for text). Committing text hands it to the desktop's clipboard as well.
#pragma once

#include <Message.h>

#include <mutex>

class BClipboard {
public:
    explicit BClipboard(const char* name);

    bool Lock();
    void Unlock();

    // With the clipboard locked: empty the data, change it, then commit it.
    status_t Clear();
    status_t Commit();
    BMessage* Data() { return &data_; }

private:
    std::recursive_mutex lock_;
    BMessage data_;
};

extern BClipboard* be_clipboard;
