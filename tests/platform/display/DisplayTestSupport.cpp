/*
 * Creates a uniquely named temporary folder and deletes it with its contents on destruction.
 */
#include "DisplayTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace display_test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "whirlpane-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace display_test
