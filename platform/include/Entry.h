// An entry of the file system, named by its path. Paths are in the BeOS namespace: the boot
// volume "/boot" is a folder of the Linux file system (see platform/BootVolume.h).
#pragma once

#include <SupportDefs.h>

#include <string>

class BDirectory;

class BEntry {
public:
    // The entry named by `path`. A link is the link itself unless `traverse` is true: then
    // it is the file that the link (and any link that leads on from it) finally names.
    explicit BEntry(const char* path, bool traverse = false);

    // B_OK when the entry exists; B_BAD_VALUE for a missing or empty path, else
    // B_ENTRY_NOT_FOUND.
    status_t InitCheck() const;
    bool Exists() const { return InitCheck() == B_OK; }

    // Moves the entry into `directory` under `name` (its own name when null), replacing an
    // entry of that name when `clobber` is true; a directory is never replaced, nor does it
    // replace a file (B_FILE_EXISTS, as for a taken name without `clobber`). An entry moved
    // onto itself stays and succeeds; onto another name of the same file it succeeds with
    // `clobber` by dropping its own name. The path is handed to the file system's rename as
    // it is. Across volumes the entry is copied (a file with its permission bits, a link as
    // a link) and then removed; an entry replaced that way is swapped for the complete copy
    // in one step. On success the object names the entry's new place. A link to the very
    // file it would replace changes nothing (and succeeds): that file is in its place already.
    status_t MoveTo(BDirectory* directory, const char* name = nullptr, bool clobber = false);

    // The path this entry goes by, as the platform's file system sees it.
    const std::string& NativePath() const { return nativePath_; }

private:
    std::string nativePath_;
    bool valid_;
};
