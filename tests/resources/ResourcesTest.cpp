// The resources that the built add-on file carries, read back from the file, and the
// format and the tool that put them there.

#include "ResourceFile.h"
#include "ResourceSource.h"

#include <platform/SystemColors.h>

#include <gtest/gtest.h>

#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using resources::MakeType;
using resources::Resource;

namespace {

// Copies by the string's length, so zero bytes inside it are kept. A literal stops at its first
// zero when it becomes a string, which is why callers append '\0' to a std::string themselves.
std::vector<uint8> Bytes(const std::string& text)
{
    return std::vector<uint8>(text.begin(), text.end());
}

// Throws when the resource is missing, since there is nothing a reference could stand for; the
// test framework reports the exception as a failure of that test. The vector has to outlive the
// result, so callers keep it in a variable.
const Resource& Get(const std::vector<Resource>& all, type_code type, int32 id)
{
    const Resource* found = resources::Find(all, type, id);
    if (found == nullptr)
        throw std::runtime_error("no " + resources::TypeName(type) + " " + std::to_string(id));
    return *found;
}

// Uses EXPECT because an ASSERT cannot return from a function that has a result. After a failed
// read the test goes on with what was read, so callers check the count or go through Get.
std::vector<Resource> AddonResources()
{
    std::vector<Resource> all;
    std::string error;
    EXPECT_TRUE(resources::ReadResources(WHIRLPANE_ADDON_PATH, &all, &error)) << error;
    return all;
}

// The tool's standard output; `status` gets its exit status.
std::string RunTool(const std::string& arguments, int* status)
{
    // The command passes through a shell: the tool's path is quoted here, while paths within
    // `arguments` have to be quoted by the caller. Error messages are dropped, so only the exit
    // status tells of a failure.
    FILE* pipe = popen((std::string("'") + WHIRLPANE_RESOURCES_TOOL + "' " + arguments
                           + " 2>/dev/null")
                           .c_str(),
        "r");
    std::string output;
    char buffer[4096];
    size_t got;
    // Reads by count and not as text, because a resource's bytes may contain zeros and line
    // breaks.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    // Waits for the tool to end. Its result is a wait status, not an exit code, and is taken apart
    // below; a tool ended by a signal gives -1.
    int result = pclose(pipe);
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

TEST(AddonResources, AreTheFileTypeSignatureIconsAndVersion)
{
    std::vector<Resource> all = AddonResources();
    ASSERT_EQ(all.size(), 5u);

    struct Expected {
        const char* type;
        int32 id;
        const char* name;
        size_t size;
    };
    // The sizes follow from the contents: 34 characters of type and a zero make 35, an empty
    // signature is its zero alone, the icons have one byte a pixel (32 x 32 and 16 x 16), and the
    // version is two blocks of equal size.
    for (const Expected& e : { Expected { "MIMS", 2, "BEOS:TYPE", 35 },
             Expected { "MIMS", 1, "BEOS:APP_SIG", 1 },
             Expected { "ICON", 101, "BEOS:L:STD_ICON", 1024 },
             Expected { "MICN", 101, "BEOS:M:STD_ICON", 256 },
             Expected { "APPV", 1, "BEOS:APP_VERSION", 2 * resources::kVersionInfoSize } }) {
        SCOPED_TRACE(e.name);
        type_code type = 0;
        ASSERT_TRUE(resources::ParseType(e.type, &type));
        const Resource& resource = Get(all, type, e.id);
        EXPECT_EQ(resource.name, e.name);
        EXPECT_EQ(resource.data.size(), e.size);
    }

    EXPECT_EQ(Get(all, MakeType("MIMS"), 2).data,
        Bytes(std::string("application/x-vnd.Be-elfexecutable") + '\0'));
    EXPECT_EQ(Get(all, MakeType("MIMS"), 1).data, std::vector<uint8> { 0 });

    const std::vector<uint8>& version = Get(all, MakeType("APPV"), 1).data;
    // Reads the first of the two blocks, the application's own.
    resources::VersionInfo app = resources::DecodeVersion(version.data());
    EXPECT_EQ(app.major, 1u);
    EXPECT_EQ(app.middle, 1u);
    EXPECT_EQ(app.minor, 0u);
    EXPECT_EQ(app.variety, 0u);
    EXPECT_EQ(app.internal, 0u);
    EXPECT_EQ(app.shortInfo, "A Screen Saver");
    EXPECT_EQ(app.longInfo,
        "Move me to \"/boot/home/config/add-ons/Screen Savers\" and then check me out in the "
        "ScreenSaver prefence application");
    // Zero after the texts, and a system block of zeros only.
    std::vector<uint8> encoded = resources::EncodeVersion(app);
    // Encoding the decoded values again and comparing the bytes also covers what the decoded texts
    // do not show, such as leftovers behind their ends.
    EXPECT_TRUE(std::equal(encoded.begin(), encoded.end(), version.begin()));
    EXPECT_EQ(std::count(version.begin() + resources::kVersionInfoSize, version.end(), 0),
        static_cast<ptrdiff_t>(resources::kVersionInfoSize));
}

// The separate shapes of non-transparent pixels (touching at an edge or a corner).
int CountShapes(const std::vector<uint8>& pixels, int side, std::vector<int>* sizes)
{
    // Holds for each pixel the number of the shape it belongs to, or -1 while it has none.
    std::vector<int> shape(pixels.size(), -1);
    int shapes = 0;
    for (int start = 0; start < side * side; start++) {
        if (pixels[start] == platform::kTransparentIndex || shape[start] >= 0)
            continue;
        // Fills the shape outwards from its first pixel, with a list of pixels still to visit in
        // place of recursion.
        std::vector<int> todo = { start };
        // A pixel is marked when it is put on the list, not when it is taken off; otherwise
        // several neighbours could add it and it would be counted more than once.
        shape[start] = shapes;
        int size = 0;
        while (!todo.empty()) {
            int at = todo.back();
            todo.pop_back();
            size++;
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) {
                    int x = at % side + dx;
                    int y = at / side + dy;
                    int next = y * side + x;
                    // The range checks have to come first. On a side of 32, the right neighbour of
                    // pixel 31 has x = 32 and `next` = 32, which is a real pixel, but the first of
                    // the row below; above the first row `next` would be negative.
                    if (x < 0 || y < 0 || x >= side || y >= side || shape[next] >= 0
                        || pixels[next] == platform::kTransparentIndex)
                        continue;
                    shape[next] = shapes;
                    todo.push_back(next);
                }
            }
        }
        sizes->push_back(size);
        shapes++;
    }
    return shapes;
}

TEST(AddonResources, IconsAreTwoSwirlsOnATransparentBackground)
{
    std::vector<Resource> all = AddonResources();
    for (auto [type, side] : { std::pair { MakeType("ICON"), 32 }, std::pair { MakeType("MICN"), 16 } }) {
        SCOPED_TRACE(side);
        const std::vector<uint8>& pixels = Get(all, type, 101).data;
        ASSERT_EQ(pixels.size(), static_cast<size_t>(side * side));
        // The first and last pixel of the first and last rows: 0, 31, 992 and 1023 for the large
        // icon.
        for (int corner : { 0, side - 1, side * (side - 1), side * side - 1 })
            EXPECT_EQ(pixels[corner], platform::kTransparentIndex);

        std::vector<int> sizes;
        EXPECT_EQ(CountShapes(pixels, side, &sizes), 2);
        // Two shapes of like size, neither a speck nor a fill.
        for (int size : sizes) {
            // For the large icon each shape needs more than 51 and fewer than 341 of its 1024
            // pixels; for the small one more than 12 and fewer than 85 of 256.
            EXPECT_GT(size, side * side / 20);
            EXPECT_LT(size, side * side / 3);
        }
        // In colour: more than black and one shade.
        std::set<uint8> colours(pixels.begin(), pixels.end());
        // The transparent index is counted too, so at least four visible colours are needed.
        EXPECT_GE(colours.size(), 5u);
    }
}

// An image with a palette as the file stores it: `pixels` holds palette indexes row by row, not
// colours, and `alpha` runs parallel to the palette.
struct Png {
    int width = 0;
    int height = 0;
    std::vector<png_color> palette;
    std::vector<png_byte> alpha;
    std::vector<uint8> pixels;
};

// True only for an image with a palette and eight bits a pixel. For another format the size is
// still filled in, but the pixels stay zero.
bool ReadPng(const std::string& path, Png* png)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return false;
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(read);
    // Without an error handler of its own, libpng reports an error by jumping back to this point,
    // where setjmp then returns non-zero. Both the reader and the file are released before giving
    // up.
    if (setjmp(png_jmpbuf(read)) != 0) {
        png_destroy_read_struct(&read, &info, nullptr);
        std::fclose(in);
        return false;
    }
    png_init_io(read, in);
    png_read_info(read, info);
    png->width = static_cast<int>(png_get_image_width(read, info));
    png->height = static_cast<int>(png_get_image_height(read, info));
    bool indexed = png_get_color_type(read, info) == PNG_COLOR_TYPE_PALETTE
        && png_get_bit_depth(read, info) == 8;
    // The palette and the alpha values belong to libpng and go with the read structure, so they
    // are copied out before it is destroyed. If the file has no palette, the null pointer and zero
    // count leave the copy empty.
    png_colorp palette = nullptr;
    int colours = 0;
    png_get_PLTE(read, info, &palette, &colours);
    png->palette.assign(palette, palette + colours);
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_tRNS(read, info, &alpha, &alphas, nullptr) != 0)
        png->alpha.assign(alpha, alpha + alphas);
    png->pixels.resize(static_cast<size_t>(png->width) * png->height);
    // Rows are read only for the checked format, where one takes exactly `width` bytes. A row of
    // another format can be longer and would run past its place in `pixels`.
    for (int y = 0; indexed && y < png->height; y++)
        png_read_row(read, &png->pixels[static_cast<size_t>(y) * png->width], nullptr);
    png_destroy_read_struct(&read, &info, nullptr);
    std::fclose(in);
    return indexed;
}

TEST(ResourcesTool, ReadsEachResourceBackAndExportsTheIconsInTheSystemColours)
{
    std::vector<Resource> all = AddonResources();
    int status = -1;
    std::string list = RunTool("list '" WHIRLPANE_ADDON_PATH "'", &status);
    EXPECT_EQ(status, 0);
    // One line for each resource.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 5) << list;
    EXPECT_NE(list.find("'MIMS'      2  BEOS:TYPE"), std::string::npos) << list;

    for (const Resource& resource : all) {
        SCOPED_TRACE(resource.name);
        // The tool writes the bare bytes of the resource, so its output has to equal the data
        // exactly, with no line break added.
        std::string read = RunTool("read '" WHIRLPANE_ADDON_PATH "' "
                + resources::TypeName(resource.type) + " " + std::to_string(resource.id),
            &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Bytes(read), resource.data);
    }

    // The process id keeps test runs at the same time from writing to one file. Both icons use
    // this path, the second replacing the first.
    fs::path png = fs::temp_directory_path() / ("whirlpane-icon-" + std::to_string(getpid()) + ".png");
    const rgb_color* map = platform::SystemColorMap();
    struct Icon {
        const char* name;
        type_code type;
        int side;
    };
    for (const Icon& icon : { Icon { "ICON", MakeType("ICON"), 32 }, Icon { "MICN", MakeType("MICN"), 16 } }) {
        SCOPED_TRACE(icon.name);
        RunTool(std::string("png '" WHIRLPANE_ADDON_PATH "' ") + icon.name + " 101 '" + png.string()
                + "'",
            &status);
        EXPECT_EQ(status, 0);
        Png image;
        ASSERT_TRUE(ReadPng(png.string(), &image));
        EXPECT_EQ(image.width, icon.side);
        EXPECT_EQ(image.height, icon.side);
        // The exported pixels are the resource's own indexes, unchanged; the colours come only
        // through the palette, which is compared below.
        EXPECT_EQ(image.pixels, Get(all, icon.type, 101).data);
        ASSERT_EQ(image.palette.size(), 256u);
        ASSERT_EQ(image.alpha.size(), 256u);
        for (int i = 0; i < 256; i++) {
            EXPECT_EQ(image.palette[i].red, map[i].red) << i;
            EXPECT_EQ(image.palette[i].green, map[i].green) << i;
            EXPECT_EQ(image.palette[i].blue, map[i].blue) << i;
            // PNG keeps a palette's alpha apart from its colours, so the transparent entry is
            // checked here and its colour above.
            EXPECT_EQ(image.alpha[i], i == platform::kTransparentIndex ? 0 : 255) << i;
        }
    }
    fs::remove(png);

    // The type exists in the file but not with this id, so the tool has to look at both.
    RunTool("read '" WHIRLPANE_ADDON_PATH "' ICON 7", &status);
    EXPECT_EQ(status, 1) << "a resource that is not there";
    RunTool("list '" WHIRLPANE_PLATFORM_LIBRARY "'", &status);
    EXPECT_EQ(status, 1) << "a file without resources";
}

TEST(SystemColorMap, HasGreysACubeAndTransparent)
{
    const rgb_color* map = platform::SystemColorMap();
    auto same = [](rgb_color a, rgb_color b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
    };
    EXPECT_TRUE(same(map[0], rgb_color { 0, 0, 0, 255 }));
    EXPECT_TRUE(same(map[31], rgb_color { 255, 255, 255, 255 }));
    // After the 32 greys comes a cube with six steps each of red, green and blue, at 32 + 36 * red
    // + 6 * green + blue. A step is worth 51: red 5 gives 255, and green 2 with blue 4 gives 102
    // and 204.
    EXPECT_TRUE(same(map[32 + 36 * 5], rgb_color { 255, 0, 0, 255 }));
    EXPECT_TRUE(same(map[32 + 6 * 2 + 4], rgb_color { 0, 102, 204, 255 }));
    // The last entry of the cube, 32 + 180 + 30 + 5: white a second time, after the one that ends
    // the greys.
    EXPECT_TRUE(same(map[247], rgb_color { 255, 255, 255, 255 }));
    EXPECT_EQ(map[platform::kTransparentIndex].alpha, 0);
    // Everything up to 254 is opaque, which leaves 255 as the transparent index.
    for (int i = 0; i < 255; i++)
        EXPECT_EQ(map[i].alpha, 255) << i;
}

TEST(ResourceSection, RoundTripsAndRefusesDamagedBytes)
{
    // Chosen for the edges of the format: a zero byte within the data, a negative id, an empty
    // name with empty data, and a large block of bytes with the highest value.
    std::vector<Resource> original = {
        { MakeType("MIMS"), 2, "BEOS:TYPE", Bytes(std::string("a/b") + '\0') },
        { MakeType("RAWT"), -5, "", {} },
        { MakeType("ICON"), 101, "icon", std::vector<uint8>(1024, 255) },
    };
    std::vector<uint8> bytes = resources::Encode(original);
    std::vector<Resource> decoded;
    std::string error;
    ASSERT_TRUE(resources::Decode(bytes, &decoded, &error)) << error;
    EXPECT_EQ(decoded, original);

    // A copy of the good bytes with one 32-bit number replaced, lowest byte first, so each case
    // has a single fault. `patched(4, 2)` writes 2, 0, 0, 0 at offsets 4 to 7.
    auto patched = [&](size_t at, uint32 value) {
        std::vector<uint8> copy = bytes;
        for (int i = 0; i < 4; i++)
            copy[at + i] = static_cast<uint8>(value >> (8 * i));
        return copy;
    };
    struct Damage {
        const char* what;
        std::vector<uint8> bytes;
    };
    // Records start at 12; the third's name offset is at 12 + 48 + 8, its data size at + 20.
    for (const Damage& damage : {
             // Two cases aim at 32-bit arithmetic. 0x10000000 records of 24 bytes come to
             // 0x180000000, which cut to 32 bits is a smaller number, and a data size of
             // 0xffffffff added to an offset wraps to one less than that offset. Checks made on
             // the wrapped results could let them pass.
             Damage { "empty", {} },
             Damage { "cut in the header", std::vector<uint8>(bytes.begin(), bytes.begin() + 10) },
             Damage { "another magic", patched(0, 0x58585858) },
             Damage { "another layout", patched(4, 2) },
             Damage { "more records than bytes", patched(8, 0x10000000) },
             Damage { "a name beyond the end", patched(12 + 48 + 8, 0xfffffff0) },
             Damage { "data wrapping around", patched(12 + 48 + 20, 0xffffffff) },
             Damage { "cut in the data", std::vector<uint8>(bytes.begin(), bytes.end() - 1) },
         }) {
        SCOPED_TRACE(damage.what);
        EXPECT_FALSE(resources::Decode(damage.bytes, &decoded, &error));
        // The first, successful call left three resources in here, so this also shows that a
        // refusal empties the result and does not leave the old one.
        EXPECT_TRUE(decoded.empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST(ResourceSection, IsFoundOnlyInAWholeElfFile)
{
    fs::path folder = fs::temp_directory_path() / ("whirlpane-elf-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ifstream addon(WHIRLPANE_ADDON_PATH, std::ios::binary);
    // The first 4096 bytes carry the ELF header but not the section table that it points to, so
    // the file looks right until that table is needed.
    std::string head(4096, '\0');
    addon.read(head.data(), static_cast<std::streamsize>(head.size()));
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is read.
    std::ofstream(folder / "cut", std::ios::binary) << head;
    std::ofstream(folder / "text") << "just text\n";

    struct Case {
        fs::path file;
        const char* says;
    };
    // Each case gets one stage further than a file that cannot be opened: no regular file, no ELF
    // header, no section table, and last a whole library that merely lacks the section. The
    // expected words tell which stage refused it.
    for (const Case& c : { Case { folder / "missing", "No such file" },
             Case { folder / "text", "not an ELF file" }, Case { folder, "not a file" },
             Case { folder / "cut", "section table" },
             Case { WHIRLPANE_PLATFORM_LIBRARY, "no section .whirlpane.resources" } }) {
        SCOPED_TRACE(c.file);
        std::vector<Resource> found;
        std::string error;
        EXPECT_FALSE(resources::ReadResources(c.file.string(), &found, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    fs::remove_all(folder);
}

// Gives each test a folder of its own with a small icon in it, and removes the folder afterwards
// with whatever the test wrote there.
class SourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("whirlpane-source-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        // Two rows of two pixels: '.' stands for 255 and 'a' for 0x20, so the bytes are 255, 0x20,
        // 0x20, 255.
        std::ofstream(folder_ / "two.icon") << "size 2 2\nlegend . 255\nlegend a 0x20\npixels\n.a\na.\n";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes the source to the same file each time, replacing the one before. It lies beside the
    // icons, so a source can name them without a folder.
    bool Compile(const std::string& source, std::vector<Resource>* out, std::string* error)
    {
        std::ofstream(folder_ / "test.resources") << source;
        return resources::CompileSource((folder_ / "test.resources").string(), out, error);
    }

    fs::path folder_;
};

TEST_F(SourceTest, GivesEachResourceItsBytes)
{
    std::vector<Resource> out;
    std::string error;
    ASSERT_TRUE(Compile("# a comment\n"
                        "resource 'MIMS' 2 \"BEOS:TYPE\"   # after a resource\n"
                        "    string \"a \\\"b\\\"\\x41\\n\"\n"
                        "resource RAWT -3 \"both\"\n"
                        "    icon two.icon\n"
                        "    string \"\"\n",
        &out, &error))
        << error;
    ASSERT_EQ(out.size(), 2u);
    // The escapes in the source become a quote, the letter A (0x41) and a line break, and the text
    // gets a zero at its end.
    EXPECT_EQ(out[0], (Resource { MakeType("MIMS"), 2, "BEOS:TYPE", Bytes(std::string("a \"b\"A\n") + '\0') }));
    // The contents of one resource are joined in the order written: the icon's four bytes, then
    // the single zero of the empty text. The type is accepted without quotes as well.
    EXPECT_EQ(out[1], (Resource { MakeType("RAWT"), -3, "both", { 255, 0x20, 0x20, 255, 0 } }));
}

TEST_F(SourceTest, NamesTheLineAndTheFault)
{
    std::ofstream(folder_ / "wide.icon") << "size 2 2\nlegend . 255\npixels\n...\n..\n";
    std::ofstream(folder_ / "unknown.icon") << "size 2 2\nlegend . 255\npixels\n.x\n..\n";
    struct Case {
        const char* source;
        const char* says;
    };
    for (const Case& c : {
             // Lines count from 1, so a fault after the first line break is reported at ":2:". A
             // fault within an icon names the icon's file and line, not those of the source. The
             // long version text has 64 characters, one more than fits, and -1 is refused as the
             // second number, hence "middle".
             Case { "resource 'MIMS' 1 \"a\"\n", "expected the resource's contents before the end" },
             Case { "resource 'MIM' 1 \"a\" string \"\"", "type code of four characters" },
             Case { "resource 'MIMS' 1x \"a\" string \"\"", "expected a resource id" },
             Case { "resource 'MIMS' 1 \"a\"\n  sting \"\"", ":2: unknown content 'sting'" },
             Case { "resource 'MIMS' 1 \"a\"\n  string \"open\n", ":2: a text runs past" },
             Case { "resource 'MIMS' 1 \"a\" string \"\\q\"", "unknown escape \\q" },
             Case { "resource 'MIMS' 1 \"a\" string \"\\x00\"", "a zero byte" },
             Case { "resource 'MIMS' 1 \"a\" string \"\"\nresource 'MIMS' 1 \"b\" string \"\"",
                 "a second MIMS resource 1" },
             Case { "resource 'ICON' 1 \"a\" icon two.icon", "32 x 32 pixels, not 2 x 2" },
             Case { "resource 'RAWT' 1 \"a\" icon wide.icon", "wide.icon:4: a row of 3 pixels" },
             Case { "resource 'RAWT' 1 \"a\" icon unknown.icon", "'x' is not in the legend" },
             Case { "resource 'RAWT' 1 \"a\" icon none.icon", "none.icon: No such file" },
             Case { "resource 'APPV' 1 \"a\" version 1 1 0 0 0 \"0123456789012345678901234567890123456789012345678901234567890123\" \"\"",
                 "at most 63 bytes" },
             Case { "resource 'APPV' 1 \"a\" version 1 -1 0 0 0 \"\" \"\"", "expected the middle version" },
         }) {
        SCOPED_TRACE(c.source);
        std::vector<Resource> out;
        std::string error;
        EXPECT_FALSE(Compile(c.source, &out, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Nothing is handed out after a fault, not even the resources before it: in the case of
        // the second MIMS resource the first one was correct.
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
