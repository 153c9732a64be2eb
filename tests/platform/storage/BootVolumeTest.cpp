#include <platform/BootVolume.h>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Sets or, for null, unsets a variable for the rest of the test, and puts it back after.
class Environment {
public:
    Environment(const char* name, const char* value)
        : name_(name)
    {
        const char* before = std::getenv(name);
        hadValue_ = before != nullptr;
        if (hadValue_)
            before_ = before;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment()
    {
        if (hadValue_)
            setenv(name_.c_str(), before_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::string before_;
    bool hadValue_;
};

// Add-ons are loaded from the boot folder: with no usable HOME it must still be the user's
// own, never a folder that anybody may create, such as one under /tmp.
TEST(BootVolumeTest, TheBootFolderIsTheUsersOwnWhateverTheEnvironmentSays)
{
    std::string passwdHome = getpwuid(getuid())->pw_dir;
    struct Case {
        const char* dataHome;
        const char* home;
        std::string folder;
    };
    const Case cases[] = {
        { "/data", "/home/user", "/data/whirlpane/boot" },
        { "/data//", "/home/user", "/data/whirlpane/boot" },
        { "relative", "/home/user/", "/home/user/.local/share/whirlpane/boot" },
        { nullptr, "/home/user", "/home/user/.local/share/whirlpane/boot" },
        { nullptr, nullptr, passwdHome + "/.local/share/whirlpane/boot" },
        { nullptr, "", passwdHome + "/.local/share/whirlpane/boot" },
        { nullptr, "somewhere", passwdHome + "/.local/share/whirlpane/boot" },
        { nullptr, "/", "/.local/share/whirlpane/boot" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME ") + (c.dataHome ? c.dataHome : "unset") + ", HOME "
            + (c.home ? c.home : "unset"));
        Environment data("XDG_DATA_HOME", c.dataHome);
        Environment home("HOME", c.home);
        EXPECT_EQ(platform::BootFolder(), c.folder);
        EXPECT_EQ(platform::ToNativePath("/boot/home/x"), c.folder + "/home/x");
        EXPECT_EQ(platform::ToBePath(c.folder + "/home/x"), "/boot/home/x");
        EXPECT_EQ(platform::ToNativePath("/bootleg"), "/bootleg");
    }
}

} // namespace
