// whirlpane-resources: makes the add-on's resource section from its source, and lists and
// reads the resources of a built file.
//
//   whirlpane-resources compile SOURCE OUTPUT      the section's bytes, from the source text
//   whirlpane-resources list FILE                  one line per resource
//   whirlpane-resources read FILE TYPE ID          a resource's bytes, to standard output
//   whirlpane-resources png FILE TYPE ID OUT.png   an icon, in the system colour map

#include "ResourceFile.h"
#include "ResourceSource.h"

#include <platform/SystemColors.h>

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* kUsage = "usage: whirlpane-resources compile SOURCE OUTPUT\n"
                     "       whirlpane-resources list FILE\n"
                     "       whirlpane-resources read FILE TYPE ID\n"
                     "       whirlpane-resources png FILE TYPE ID OUT.png\n";

int Fail(const std::string& problem)
{
    std::fprintf(stderr, "whirlpane-resources: %s\n", problem.c_str());
    return 1;
}

bool WriteFile(const std::string& path, const std::vector<uint8>& bytes, std::string* error)
{
    // Written beside its place and renamed into it, so that a build never sees half of it.
    std::string temporary = path + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    bool written = out != nullptr
        && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose stands before the old value of written so that the file is closed even after a short
    // write. Its result counts too, since buffered bytes may fail to reach the disk only then.
    written = out != nullptr && std::fclose(out) == 0 && written;
    // The temporary file lies in the same folder as its target, so the rename stays within one
    // folder. errno is read before remove can change it.
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Something short and readable about a resource's contents.
std::string Describe(const resources::Resource& resource)
{
    const auto& data = resource.data;
    if (resource.type == resources::MakeType("MIMS") && !data.empty() && data.back() == 0)
        return "\"" + std::string(data.begin(), data.end() - 1) + "\"";
    // DecodeVersion reads a whole block of 340 bytes, so data of another size is not decoded. 680
    // bytes give two blocks, at 0 and 340, joined by a semicolon.
    if (resource.type == resources::MakeType("APPV")
        && data.size() % resources::kVersionInfoSize == 0) {
        std::string text;
        for (size_t at = 0; at < data.size(); at += resources::kVersionInfoSize) {
            resources::VersionInfo v = resources::DecodeVersion(&data[at]);
            text += (at == 0 ? "" : "; ") + std::to_string(v.major) + "." + std::to_string(v.middle)
                + "." + std::to_string(v.minor) + " variety " + std::to_string(v.variety)
                + " internal " + std::to_string(v.internal) + " \"" + v.shortInfo + "\"";
        }
        return text;
    }
    if (resource.type == resources::MakeType("ICON") || resource.type == resources::MakeType("MICN")) {
        // Squaring the rounded root proves the size: 1024 bytes give 32 x 32, while 1000 also
        // round to 32 but do not match and get no description.
        int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(data.size()))));
        if (static_cast<size_t>(side) * side == data.size())
            return std::to_string(side) + " x " + std::to_string(side) + " icon";
    }
    return "";
}

// On success found points into all, so the caller must keep all alive and unchanged while using
// it. The type and id are checked before the file is read.
bool FindResource(const std::string& file, const std::string& typeText, const std::string& idText,
    std::vector<resources::Resource>* all, const resources::Resource** found, std::string* error)
{
    type_code type = 0;
    char* end = nullptr;
    errno = 0;
    // Decimal only, unlike ids in a source, which may be written as 0x10. Where long has 64 bits,
    // 3000000000 parses without an error, and the comparison with INT32_MAX refuses it.
    long id = std::strtol(idText.c_str(), &end, 10);
    if (!resources::ParseType(typeText, &type) || idText.empty() || *end != '\0' || errno != 0
        || id < INT32_MIN || id > INT32_MAX) {
        *error = "a type is four characters and an id a number: '" + typeText + "' '" + idText
            + "'";
        return false;
    }
    if (!resources::ReadResources(file, all, error))
        return false;
    *found = resources::Find(*all, type, static_cast<int32>(id));
    if (*found == nullptr) {
        *error = file + ": no " + resources::TypeName(type) + " resource " + idText;
        return false;
    }
    return true;
}

// The icon as an 8-bit PNG with the system colour map as its palette; index 255 transparent.
bool WriteIconPng(const std::string& path, const std::vector<uint8>& pixels, int side,
    std::string* error)
{
    // From here on, pixels must hold side x side bytes and side must be at least 1; main checks
    // both before the call.
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back here, where setjmp then returns non-zero and the
    // cleanup runs. So this must come before the first writing call, and png, info and out must
    // keep their values while libpng can still fail. Creating an object with a destructor in that
    // stretch would be wrong, as the jump would skip it.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        std::remove(path.c_str());
        *error = path + ": cannot write the PNG";
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side), 8,
        PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    const rgb_color* map = platform::SystemColorMap();
    png_color palette[256];
    png_byte alpha[256];
    for (int i = 0; i < 256; i++) {
        palette[i] = png_color { map[i].red, map[i].green, map[i].blue };
        alpha[i] = map[i].alpha;
    }
    png_set_PLTE(png, info, palette, 256);
    // The transparency goes in after the palette it belongs to, and both before png_write_info,
    // which writes them out ahead of the rows.
    png_set_tRNS(png, info, alpha, 256, nullptr);
    png_write_info(png, info);
    // One byte a pixel and no padding: row y starts at y x side, so row 2 of a 16-pixel icon
    // starts at byte 32.
    for (int y = 0; y < side; y++)
        png_write_row(png, &pixels[static_cast<size_t>(y) * side]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(out) != 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string command = argc > 1 ? argv[1] : "";
    std::string error;

    if (command == "compile" && argc == 4) {
        std::vector<resources::Resource> all;
        // The output is touched only after the source has compiled, so a failed compile leaves an
        // earlier one in place.
        if (!resources::CompileSource(argv[2], &all, &error)
            || !WriteFile(argv[3], resources::Encode(all), &error))
            return Fail(error);
        return 0;
    }

    if (command == "list" && argc == 3) {
        std::vector<resources::Resource> all;
        if (!resources::ReadResources(argv[2], &all, &error))
            return Fail(error);
        for (const resources::Resource& resource : all) {
            std::printf("'%s' %6d  %-20s %6zu bytes  %s\n",
                resources::TypeName(resource.type).c_str(), static_cast<int>(resource.id),
                resource.name.c_str(), resource.data.size(), Describe(resource).c_str());
        }
        // printf output is buffered, so a full disk may show only at the flush; ferror catches a
        // failure from an earlier line.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return Fail(std::string("standard output: ") + std::strerror(errno));
        return 0;
    }

    if ((command == "read" && argc == 5) || (command == "png" && argc == 6)) {
        std::vector<resources::Resource> all;
        const resources::Resource* found = nullptr;
        if (!FindResource(argv[2], argv[3], argv[4], &all, &found, &error))
            return Fail(error);
        if (command == "read") {
            if (std::fwrite(found->data.data(), 1, found->data.size(), stdout)
                    != found->data.size()
                || std::fflush(stdout) != 0)
                return Fail(std::string("standard output: ") + std::strerror(errno));
            return 0;
        }
        int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(found->data.size()))));
        // WriteIconPng reads as many bytes as side calls for. 256 bytes give 16 and pass; 300
        // round to 17, whose square is 289, and are refused. An empty resource gives side 0, which
        // matches its size and so needs a test of its own.
        if (side == 0 || static_cast<size_t>(side) * side != found->data.size())
            return Fail("resource " + std::string(argv[3]) + " " + argv[4]
                + " is not a square icon of one byte a pixel");
        if (!WriteIconPng(argv[5], found->data, side, &error))
            return Fail(error);
        return 0;
    }

    // Reached for an unknown command and for a known one with the wrong number of arguments; the
    // status 2 tells this from the 1 of a failed command.
    std::fputs(kUsage, stderr);
    return 2;
}
