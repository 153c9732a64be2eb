#include "XScreenSaverList.h"

#include <platform/HomeFolder.h>
#include <platform/RegularFile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

const char* const kXScreenSaverEntry = "whirlpane --root";

namespace {

// More than any list of hacks needs; a larger file is not one XScreenSaver wrote.
const size_t kMaxFileSize = 1024 * 1024;

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A line that goes on in the next one ends in an odd number of backslashes.
bool Continues(const std::string& line)
{
    size_t backslashes = 0;
    for (size_t i = line.size(); i > 0 && line[i - 1] == '\\'; i--)
        backslashes++;
    return backslashes % 2 == 1;
}

std::string WithoutTrailingBlanks(const std::string& text)
{
    size_t end = text.find_last_not_of(" \t\r");
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// Where the value begins on a line "programs: ..." (the key in any case), or npos.
size_t ProgramsValueStart(const std::string& line)
{
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line.size() - i < 8 || strncasecmp(line.c_str() + i, "programs", 8) != 0)
        return std::string::npos;
    i = line.find_first_not_of(" \t", i + 8);
    if (i == std::string::npos || line[i] != ':')
        return std::string::npos;
    return i + 1;
}

// Pads a line written from column 0 with tabs and then blanks to `column`, as XScreenSaver
// lays out its own file (tab stops every 8 columns).
std::string PaddedTo(const std::string& line, int column)
{
    int at = 0;
    for (char c : line)
        at = c == '\t' ? (at / 8 + 1) * 8 : at + 1;
    std::string padded = line;
    int lastStop = column / 8 * 8;
    while (at < lastStop) {
        padded += '\t';
        at = (at / 8 + 1) * 8;
    }
    while (at < column) {
        padded += ' ';
        at++;
    }
    return padded;
}

// One hack of the list, as XScreenSaver reads it: [-] [visual:] ["name"] [VAR=value ...]
// program arguments. Whether its program is called whirlpane.
bool NamesWhirlpane(const std::string& hack)
{
    size_t i = 0;
    auto blanks = [&] {
        while (i < hack.size() && std::isspace(static_cast<unsigned char>(hack[i])))
            i++;
    };
    blanks();
    if (i < hack.size() && hack[i] == '-') {
        i++;
        blanks();
    }
    size_t word = i;
    while (i < hack.size() && hack[i] != ':' && hack[i] != '"' && !std::isspace(static_cast<unsigned char>(hack[i])))
        i++;
    if (i < hack.size() && hack[i] == ':') {
        i++;
        blanks();
    } else {
        i = word;
    }
    if (i < hack.size() && hack[i] == '"') {
        size_t close = hack.find('"', i + 1);
        i = close == std::string::npos ? hack.size() : close + 1;
        blanks();
    }
    while (i < hack.size()) {
        size_t end = i;
        while (end < hack.size() && !std::isspace(static_cast<unsigned char>(hack[end])))
            end++;
        std::string program = hack.substr(i, end - i);
        if (program.find('=') == std::string::npos) {
            size_t slash = program.rfind('/');
            if (slash != std::string::npos)
                program = program.substr(slash + 1);
            return strcasecmp(program.c_str(), "whirlpane") == 0;
        }
        i = end;
        blanks();
    }
    return false;
}

// The hacks of a programs value as written in the file: separated by "\n", lines joined
// where they end in a backslash.
std::vector<std::string> Hacks(const std::string& written)
{
    std::vector<std::string> hacks(1);
    for (size_t i = 0; i < written.size(); i++) {
        if (written[i] == '\\' && i + 1 < written.size()) {
            if (written[i + 1] == 'n')
                hacks.emplace_back();
            else if (written[i + 1] != '\n')
                hacks.back() += written.substr(i, 2);
            i++;
            continue;
        }
        hacks.back() += written[i];
    }
    return hacks;
}

std::string EntryLine()
{
    return "\t\t\t\t" + std::string(kXScreenSaverEntry);
}

std::string ProgramsList()
{
    return PaddedTo("programs:", 77) + " \\\n" + PaddedTo(EntryLine(), 75) + " \\n\\\n\n";
}

} // namespace

ListChange AddToProgramsList(const std::string& text, std::string* changed)
{
    std::vector<std::string> lines = SplitLines(text);
    // The last programs entry is the one in force; lines continued from another entry are
    // part of that one.
    size_t first = std::string::npos;
    size_t last = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        size_t start = i;
        while (i + 1 < lines.size() && Continues(lines[i]))
            i++;
        if (ProgramsValueStart(lines[start]) != std::string::npos) {
            first = start;
            last = i;
        }
    }

    if (first == std::string::npos) {
        std::string separated = text;
        if (!separated.empty() && separated.back() != '\n')
            separated += '\n';
        if (!separated.empty())
            separated += '\n';
        *changed = separated + ProgramsList();
        return ListChange::kAdded;
    }

    std::string written = lines[first].substr(ProgramsValueStart(lines[first]));
    for (size_t i = first + 1; i <= last; i++)
        written += "\n" + lines[i];
    for (const std::string& hack : Hacks(written)) {
        if (NamesWhirlpane(hack))
            return ListChange::kAlreadyListed;
    }

    // Whether the list so far ends with a hack that the new one must be parted from by "\n".
    auto trimmed = [](std::string text) {
        size_t end = text.find_last_not_of(" \t\r\n");
        return end == std::string::npos ? std::string() : text.substr(0, end + 1);
    };
    std::string upToEnd = trimmed(written);
    if (Continues(upToEnd)) {
        upToEnd.pop_back();
        upToEnd = trimmed(upToEnd);
    }
    bool parted = upToEnd.empty()
        || (upToEnd.size() >= 2 && upToEnd.back() == 'n'
            && Continues(upToEnd.substr(0, upToEnd.size() - 1)));
    bool blankLastLine = last > first && WithoutTrailingBlanks(lines[last]).empty();

    std::vector<std::string> result(lines.begin(), lines.begin() + static_cast<long>(last));
    std::string entry = PaddedTo((parted ? "" : "\\n") + EntryLine(), 75) + " \\n\\";
    if (blankLastLine) {
        // XScreenSaver's own layout: every hack's line ends in "\n\" and a blank line ends
        // the list. The new hack goes before that line.
        result.push_back(entry);
        result.push_back(lines[last]);
    } else {
        std::string end = WithoutTrailingBlanks(lines[last]);
        result.push_back(PaddedTo(end, last == first ? 77 : 75) + (parted ? " \\" : " \\n\\"));
        result.push_back(PaddedTo(EntryLine(), 75) + " \\n\\");
        result.push_back("");
    }
    result.insert(result.end(), lines.begin() + static_cast<long>(last) + 1, lines.end());

    std::string joined;
    for (const std::string& line : result)
        joined += line + "\n";
    *changed = joined;
    return ListChange::kAdded;
}

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "whirlpane: %s\n", message.c_str());
    return 1;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

} // namespace

int AddHackToXScreenSaver()
{
    std::string home = platform::HomeFolder();
    if (home.empty())
        return Fail(platform::NoHomeReason());
    const std::string path = home + "/.xscreensaver";
    auto refuse = [&](const std::string& why) { return Fail("not changing " + path + ": " + why); };

    struct stat before;
    bool exists = lstat(path.c_str(), &before) == 0;
    if (!exists && errno != ENOENT)
        return refuse(std::strerror(errno));
    std::string text;
    if (exists) {
        // XScreenSaver itself writes through a link; what a link leads to may be anyone's.
        if (S_ISLNK(before.st_mode))
            return refuse("it is a symbolic link");
        if (!S_ISREG(before.st_mode))
            return refuse(std::string("it is ") + platform::FileKind(before.st_mode) + ", not a regular file");
        if (before.st_uid != geteuid())
            return refuse("it belongs to user id " + std::to_string(before.st_uid) + ", not to you");
        if (static_cast<size_t>(before.st_size) > kMaxFileSize)
            return refuse("it is larger than 1 MiB, more than XScreenSaver writes");
        std::string reason;
        int fd = platform::OpenRegularFile(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, &reason);
        if (fd < 0)
            return refuse(reason);
        struct stat opened;
        if (fstat(fd, &opened) != 0 || !SameFile(opened, before)) {
            close(fd);
            return refuse("it changed while it was being read");
        }
        char buffer[65536];
        ssize_t got;
        while ((got = read(fd, buffer, sizeof buffer)) != 0) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 || text.size() + static_cast<size_t>(got) > kMaxFileSize) {
                int error = got < 0 ? errno : EFBIG;
                close(fd);
                return refuse(std::strerror(error));
            }
            text.append(buffer, static_cast<size_t>(got));
        }
        close(fd);
    }

    std::string changed;
    if (AddToProgramsList(text, &changed) == ListChange::kAlreadyListed) {
        std::printf("Whirlpane is in XScreenSaver's list in %s already; nothing changed.\n", path.c_str());
        return 0;
    }
    if (!exists) {
        changed = "# XScreenSaver Preferences File\n"
                  "# Whirlpane added itself to the list of programs; XScreenSaver keeps the rest.\n\n"
            + changed;
    }

    // The new file goes under a temporary name beside the old one, then is renamed over it.
    std::string temporary = path + ".whirlpane-XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail("cannot write " + path + ": " + std::strerror(errno));
    mode_t mask = umask(0);
    umask(mask);
    mode_t mode = exists ? (before.st_mode & 07777 & ~static_cast<mode_t>(S_IXUSR | S_IXGRP | S_IXOTH))
                         : (0644 & ~mask);
    bool written = fchmod(fd, mode) == 0 && WriteAll(fd, changed) && fsync(fd) == 0;
    int error = written ? 0 : errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    // Whoever changed the file meanwhile (XScreenSaver's settings dialog, say) keeps the change.
    struct stat now;
    bool unchanged = exists ? lstat(path.c_str(), &now) == 0 && SameFile(now, before)
                            : lstat(path.c_str(), &now) != 0 && errno == ENOENT;
    if (written && unchanged && rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written || !unchanged) {
        unlink(temporary.c_str());
        if (!written)
            return Fail("cannot write " + path + ": " + std::strerror(error));
        return refuse("it changed while it was being read");
    }
    std::printf("Added Whirlpane (\"%s\") to XScreenSaver's list in %s: choose it in "
                "xscreensaver-settings.\n",
        kXScreenSaverEntry, path.c_str());
    return 0;
}
