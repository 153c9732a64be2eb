#include "SettingsStore.h"

#include <platform/BootVolume.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string Folder(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Creates the folder and its parents, private to the user. The error names the folder only.
bool MakeFolders(const std::string& folder, std::string* error)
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
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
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
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/')
        config = platform::HomeFolder() + "/.config";
    return config + "/whirlpane/settings";
}

BMessage SettingsStore::Load(std::string* warning)
{
    BMessage archive;
    warning->clear();
    // Without blocking: a FIFO in the store's place would wait for a writer on open.
    int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            *warning = "no settings stored in " + path_ + " yet; using the defaults";
        else
            *warning = "cannot read the settings in " + path_ + " (" + std::strerror(errno)
                + "); using the defaults";
        return archive;
    }
    // Only a file is a store: a FIFO, a device or a folder is never read.
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        *warning = "cannot read the settings in " + path_
            + " (not a regular file); using the defaults";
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
        if (bytes.size() > kMaxSize)
            break;
    }
    int readError = errno;
    close(fd);
    if (failed) {
        *warning = "cannot read the settings in " + path_ + " (" + std::strerror(readError)
            + "); using the defaults";
    } else if (bytes.size() > kMaxSize) {
        *warning = "the settings in " + path_ + " are too large to be ours; using the defaults";
    } else if (archive.Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size())) != B_OK) {
        archive.MakeEmpty();
        *warning = "the settings in " + path_ + " are damaged; using the defaults";
    }
    return archive;
}

bool SettingsStore::Save(const BMessage& archive, std::string* error)
{
    std::string folder = Folder(path_);
    if (!MakeFolders(folder, error)) {
        *error = "cannot write the settings to " + path_ + ": " + *error;
        return false;
    }
    std::vector<char> bytes = archive.Flatten();
    std::string temporary = path_ + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot write the settings to " + path_ + ": " + std::strerror(errno)
            + " (the stored settings are unchanged)";
        return false;
    }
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
    if (!ok) {
        unlink(name.data());
        *error = "cannot write the settings to " + path_ + ": " + std::strerror(writeError)
            + " (the stored settings are unchanged)";
    }
    return ok;
}

bool SameSettings(const BMessage& a, const BMessage& b)
{
    for (const char* key : { "CycleSpeed", "DrawingGap", "DrawingSpeed" }) {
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
    for (const char* key : { "CycleSpeed", "DrawingGap", "DrawingSpeed" }) {
        int32 value = 5;
        archive.FindInt32(key, &value);
        complete.AddInt32(key, value);
    }
    return complete;
}
