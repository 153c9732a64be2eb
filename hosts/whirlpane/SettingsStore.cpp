#include "SettingsStore.h"

#include "StoreLock.h"

#include <platform/HomeFolder.h>
#include <platform/Leftovers.h>
#include <platform/RegularFile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string Folder(const std::string& path)
{
    // "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Creates the folder and its parents, private to the user, adding those it made to `made`
// if given. The error names the folder only.
bool MakeFolders(const std::string& folder, std::string* error, std::vector<std::string>* made = nullptr)
{
    std::string partial;
    size_t start = 0;
    while (start <= folder.size()) {
        size_t slash = folder.find('/', start);
        if (slash == std::string::npos)
            slash = folder.size();
        partial = folder.substr(0, slash);
        start = slash + 1;
        if (partial.empty())
            continue;
        if (mkdir(partial.c_str(), 0700) == 0) {
            if (made != nullptr)
                made->push_back(partial);
        } else if (errno != EEXIST) {
            *error = "cannot create " + partial + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

} // namespace

SettingsStore::SettingsStore(std::string path)
    : path_(std::move(path))
{
}

std::string SettingsStore::DefaultPath()
{
    // With no folder to be found the path stays empty, which the other methods take as having no
    // store: Load returns an empty message and the writing methods fail with a reason.
    std::string config = platform::XdgFolder("XDG_CONFIG_HOME", ".config");
    return config.empty() ? config : config + "/whirlpane/settings";
}

BMessage SettingsStore::Load(std::string* warning)
{
    BMessage archive;
    warning->clear();
    if (path_.empty()) {
        *warning = platform::NoHomeReason() + "; using the defaults";
        return archive;
    }
    // Never a wait on a FIFO or a device put in the store's place: what is not a file is
    // as good as a damaged store.
    std::string reason;
    int fd = platform::OpenRegularFile(path_, O_RDONLY, &reason);
    if (fd < 0) {
        // Nothing stored yet is the normal first run: the defaults, and nothing to say.
        if (errno != ENOENT)
            *warning = "cannot read the settings in " + path_ + " (" + reason
                + "); using the defaults";
        return archive;
    }
    std::vector<char> bytes;
    char chunk[4096];
    bool failed = false;
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        // Stopping here keeps at most one chunk beyond the limit in memory, however large the file
        // is.
        if (bytes.size() > kMaxSize)
            break;
    }
    // Saved now because close may change errno before the message is made.
    int readError = errno;
    close(fd);
    if (failed) {
        *warning = "cannot read the settings in " + path_ + " (" + std::strerror(readError)
            + "); using the defaults";
    } else if (bytes.size() > kMaxSize) {
        *warning = "the settings in " + path_ + " are too large to be ours; using the defaults";
    } else if (archive.Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size())) != B_OK) {
        // Drops whatever a failed Unflatten left behind, so the caller gets no partly read
        // settings.
        archive.MakeEmpty();
        *warning = "the settings in " + path_ + " are damaged; using the defaults";
    }
    return archive;
}

bool SettingsStore::Save(const BMessage& archive, std::string* error)
{
    if (path_.empty()) {
        *error = "cannot write the settings: " + platform::NoHomeReason();
        return false;
    }
    std::string folder = Folder(path_);
    if (!MakeFolders(folder, error)) {
        *error = "cannot write the settings to " + path_ + ": " + *error;
        return false;
    }
    // What an earlier save that was killed halfway left beside the store goes first.
    platform::RemoveLeftovers(path_);
    std::vector<char> bytes = archive.Flatten();
    std::string temporary = platform::TemporaryPattern(path_);
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot write the settings to " + path_ + ": " + std::strerror(errno)
            + " (the stored settings are unchanged)";
        return false;
    }
    platform::HoldTemporary(fd);
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t put = write(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        written += static_cast<size_t>(put);
    }
    int writeError = errno;
    bool ok = written == bytes.size() && fsync(fd) == 0;
    if (!ok && written == bytes.size())
        writeError = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    if (ok && rename(name.data(), path_.c_str()) != 0) {
        ok = false;
        writeError = errno;
    }
    if (ok) {
        // The new name lives in the folder: until the folder is on disk too, a power cut can
        // bring back the old store. The store itself is in place, so a failure here is told
        // but leaves it.
        int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool synced = folderFd >= 0 && fsync(folderFd) == 0;
        int syncError = errno;
        if (folderFd >= 0)
            close(folderFd);
        if (!synced) {
            *error = "saved the settings to " + path_ + ", but cannot make their folder safe on disk: "
                + std::strerror(syncError);
            return false;
        }
    }
    if (!ok) {
        unlink(name.data());
        *error = "cannot write the settings to " + path_ + ": " + std::strerror(writeError)
            + " (the stored settings are unchanged)";
    }
    return ok;
}

bool SettingsStore::MakeFolder(std::string* error)
{
    if (path_.empty()) {
        *error = platform::NoHomeReason();
        return false;
    }
    return MakeFolders(Folder(path_), error, &madeFolders_);
}

void SettingsStore::RemoveFoldersLeftEmpty()
{
    while (!madeFolders_.empty() && rmdir(madeFolders_.back().c_str()) == 0)
        madeFolders_.pop_back();
    madeFolders_.clear();
}

bool SettingsStore::Update(const BMessage& changes, std::string* error)
{
    if (path_.empty()) {
        *error = "cannot write the settings: " + platform::NoHomeReason();
        return false;
    }
    if (!MakeFolders(Folder(path_), error)) {
        *error = "cannot write the settings to " + path_ + ": " + *error;
        return false;
    }
    // Held until the function returns, so the read, the merge and the save happen under one lock.
    // Otherwise two processes could read the same values and the later save would undo the earlier
    // one.
    StoreLock lock(path_);
    if (!lock.LockForWriting(error)) {
        *error = "cannot write the settings to " + path_ + ": " + *error
            + " (the stored settings are unchanged)";
        return false;
    }
    // What is stored now, whoever wrote it since this process read it; a store that cannot
    // be read is replaced by the changes alone, as it would have been by all values.
    std::string ignored;
    BMessage current = Load(&ignored);
    for (const char* key : kSettingKeys) {
        int32 value;
        if (changes.FindInt32(key, &value) != B_OK)
            continue;
        // AddInt32 on an existing name appends a second value, and FindInt32 would still find the
        // old first one. Fields under other names are carried over untouched.
        current.RemoveName(key);
        current.AddInt32(key, value);
    }
    return Save(current, error);
}

BMessage ChangedSettings(const BMessage& before, const BMessage& after)
{
    BMessage changes;
    for (const char* key : kSettingKeys) {
        int32 was = 0;
        int32 is = 0;
        bool had = before.FindInt32(key, &was) == B_OK;
        // With 5 before and 7 after, 7 is reported; 5 and 5 gives nothing. A key missing from
        // `after` isn't reported, so a removal doesn't count as a change.
        if (after.FindInt32(key, &is) == B_OK && (!had || is != was))
            changes.AddInt32(key, is);
    }
    return changes;
}

bool SameSettings(const BMessage& a, const BMessage& b)
{
    for (const char* key : kSettingKeys) {
        int32 first = 0;
        int32 second = 0;
        status_t inA = a.FindInt32(key, &first);
        status_t inB = b.FindInt32(key, &second);
        if ((inA == B_OK) != (inB == B_OK) || first != second)
            return false;
    }
    return true;
}

BMessage WithDefaults(const BMessage& archive)
{
    BMessage complete;
    for (const char* key : kSettingKeys) {
        int32 value = kDefaultSetting;
        archive.FindInt32(key, &value);
        complete.AddInt32(key, value);
    }
    return complete;
}
