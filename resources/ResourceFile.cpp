/*
 * Packs resources into a binary section and reads them back from an ELF file. ReadResources ties
 * the reading side together: ReadElfSection finds the named section and copies its bytes, then
 * Decode checks them and splits them into resources. Encode writes the same layout: a header, one
 * fixed-size record for each resource, then the names and data. Numbers are stored low byte first,
 * and offsets count from the start of the section. Version information has its own fixed-size
 * form, handled by EncodeVersion and DecodeVersion.
 */
#include "ResourceFile.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace resources {

namespace {

constexpr char kMagic[4] = { 'W', 'P', 'R', 'S' };
constexpr uint32 kLayoutVersion = 1;
// Four bytes of magic, then the layout version and the resource count, four bytes each.
constexpr size_t kHeaderSize = 12;
// Six 32-bit numbers: type, id, name offset, name size, data offset and data size. Encode and
// Decode must agree on this order.
constexpr size_t kRecordSize = 24;

void Put32(std::vector<uint8>* out, uint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<uint8>(value >> shift));
}

uint32 Get32(const uint8* in)
{
    return static_cast<uint32>(in[0]) | static_cast<uint32>(in[1]) << 8
        | static_cast<uint32>(in[2]) << 16 | static_cast<uint32>(in[3]) << 24;
}

// Writes exactly `field` bytes, keeping at least one closing zero. In a field of 8, "abc" is
// followed by five zeros, and a ten-byte text keeps its first seven bytes.
void PutText(std::vector<uint8>* out, const std::string& text, size_t field)
{
    size_t length = std::min(text.size(), field - 1);
    out->insert(out->end(), text.begin(), text.begin() + static_cast<ptrdiff_t>(length));
    out->insert(out->end(), field - length, 0);
}

std::string GetText(const uint8* in, size_t field)
{
    // A field with no zero in it is taken whole, so the search does not run past its end.
    const void* zero = std::memchr(in, 0, field);
    size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const uint8*>(zero) - in)
                                    : field;
    return std::string(reinterpret_cast<const char*>(in), length);
}

// Whether [offset, offset + size) lies inside `total` bytes, without overflowing.
bool Inside(uint64 offset, uint64 size, uint64 total)
{
    // Testing the offset first keeps the subtraction from wrapping. For offset 30, size 20 and
    // total 40, only 10 bytes remain and the answer is no.
    return offset <= total && size <= total - offset;
}

// Reads exactly `size` bytes at `offset`.
bool ReadAt(int fd, uint64 offset, void* buffer, size_t size)
{
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        // pread leaves the descriptor's position alone. Reaching the end of the file early counts
        // as failure.
        ssize_t got = pread(fd, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        offset += static_cast<uint64>(got);
        size -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace

std::vector<uint8> EncodeVersion(const VersionInfo& version)
{
    std::vector<uint8> out;
    for (uint32 number :
        { version.major, version.middle, version.minor, version.variety, version.internal })
        Put32(&out, number);
    PutText(&out, version.shortInfo, kShortInfoSize);
    PutText(&out, version.longInfo, kLongInfoSize);
    return out;
}

// There is no length to check against: `data` must hold the five numbers and both text fields in
// full, 20 + kShortInfoSize + kLongInfoSize bytes.
VersionInfo DecodeVersion(const uint8* data)
{
    VersionInfo version;
    version.major = Get32(data);
    version.middle = Get32(data + 4);
    version.minor = Get32(data + 8);
    version.variety = Get32(data + 12);
    version.internal = Get32(data + 16);
    version.shortInfo = GetText(data + 20, kShortInfoSize);
    version.longInfo = GetText(data + 20 + kShortInfoSize, kLongInfoSize);
    return version;
}

// The highest byte comes first, so 0x41424344 gives "ABCD". ParseType does the reverse.
std::string TypeName(type_code type)
{
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8)
        name += static_cast<char>(type >> shift);
    return name;
}

bool ParseType(const std::string& text, type_code* type)
{
    std::string code = text;
    // Quotes are optional: 'ABCD' with them and ABCD without them give the same code. On a wrong
    // length `type` is left untouched.
    if (code.size() == 6 && code.front() == '\'' && code.back() == '\'')
        code = code.substr(1, 4);
    if (code.size() != 4)
        return false;
    *type = 0;
    // The cast to uint8 keeps a character above 127 from being sign-extended over the bytes
    // already gathered.
    for (char c : code)
        *type = *type << 8 | static_cast<uint8>(c);
    return true;
}

std::vector<uint8> Encode(const std::vector<Resource>& resources)
{
    std::vector<uint8> out(kMagic, kMagic + 4);
    Put32(&out, kLayoutVersion);
    Put32(&out, static_cast<uint32>(resources.size()));

    // Tracks where the next name or data will land. One resource with a 2-byte name and 3 bytes of
    // data has its name at 36 and its data at 38. The second loop must append in this same order,
    // or the offsets point to the wrong bytes.
    uint32 next = static_cast<uint32>(kHeaderSize + kRecordSize * resources.size());
    for (const Resource& resource : resources) {
        Put32(&out, resource.type);
        Put32(&out, static_cast<uint32>(resource.id));
        Put32(&out, next);
        Put32(&out, static_cast<uint32>(resource.name.size()));
        next += static_cast<uint32>(resource.name.size());
        Put32(&out, next);
        Put32(&out, static_cast<uint32>(resource.data.size()));
        next += static_cast<uint32>(resource.data.size());
    }
    for (const Resource& resource : resources) {
        out.insert(out.end(), resource.name.begin(), resource.name.end());
        out.insert(out.end(), resource.data.begin(), resource.data.end());
    }
    return out;
}

// On failure `resources` is empty, even when earlier records were good.
bool Decode(const std::vector<uint8>& bytes, std::vector<Resource>* resources, std::string* error)
{
    resources->clear();
    const uint64 total = bytes.size();
    if (total < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        *error = "not a resource section";
        return false;
    }
    if (Get32(&bytes[4]) != kLayoutVersion) {
        *error = "resource layout " + std::to_string(Get32(&bytes[4])) + " is not known";
        return false;
    }
    uint64 count = Get32(&bytes[8]);
    // The count comes from the file. It is held in 64 bits, so multiplying it by the record size
    // cannot overflow before the check.
    if (!Inside(kHeaderSize, count * kRecordSize, total)) {
        *error = "the resource section is cut short";
        return false;
    }
    for (uint64 i = 0; i < count; i++) {
        const uint8* record = &bytes[kHeaderSize + i * kRecordSize];
        uint32 nameOffset = Get32(record + 8);
        uint32 nameSize = Get32(record + 12);
        uint32 dataOffset = Get32(record + 16);
        uint32 dataSize = Get32(record + 20);
        if (!Inside(nameOffset, nameSize, total) || !Inside(dataOffset, dataSize, total)) {
            *error = "resource " + std::to_string(i) + " lies outside the section";
            resources->clear();
            return false;
        }
        Resource resource;
        resource.type = Get32(record);
        resource.id = static_cast<int32>(Get32(record + 4));
        // An empty name may have an offset equal to the total, so the pointer is computed from the
        // first byte instead of indexing past the last one.
        resource.name.assign(reinterpret_cast<const char*>(&bytes[0]) + nameOffset, nameSize);
        resource.data.assign(bytes.begin() + dataOffset, bytes.begin() + dataOffset + dataSize);
        resources->push_back(std::move(resource));
    }
    return true;
}

bool ReadElfSection(const std::string& path, const std::string& name, std::vector<uint8>* bytes,
    std::string* error)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    // Every failure after the open goes through here, so the descriptor is closed exactly once.
    auto fail = [&](const std::string& why) {
        close(fd);
        *error = path + ": " + why;
        return false;
    };

    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return fail("not a file");
    const uint64 fileSize = static_cast<uint64>(status.st_size);

    Elf64_Ehdr header;
    if (!ReadAt(fd, 0, &header, sizeof header)
        || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return fail("not an ELF file");
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return fail("not a 64-bit little-endian ELF file");
    // Reading whole Elf64_Shdr entries is only right if the file uses that entry size. The name
    // table's index is checked here too, before it is used below.
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0
        || header.e_shstrndx >= header.e_shnum
        || !Inside(header.e_shoff, uint64 { header.e_shnum } * sizeof(Elf64_Shdr), fileSize))
        return fail("its section table is missing or damaged");

    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!ReadAt(fd, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
        return fail("its section table cannot be read");

    const Elf64_Shdr& names = sections[header.e_shstrndx];
    if (names.sh_type == SHT_NOBITS || !Inside(names.sh_offset, names.sh_size, fileSize))
        return fail("its section names are damaged");
    // The extra zero ends the last name even when the table in the file does not, so the
    // comparison below stays inside the buffer.
    std::vector<char> table(names.sh_size + 1, '\0');
    if (!ReadAt(fd, names.sh_offset, table.data(), names.sh_size))
        return fail("its section names cannot be read");

    for (const Elf64_Shdr& section : sections) {
        if (section.sh_name >= names.sh_size || name != &table[section.sh_name])
            continue;
        // A SHT_NOBITS section takes up no bytes in the file, so there is nothing to read. The
        // range check also limits the allocation below to the file's size.
        if (section.sh_type == SHT_NOBITS || !Inside(section.sh_offset, section.sh_size, fileSize))
            return fail("its section " + name + " is damaged");
        bytes->assign(section.sh_size, 0);
        if (!ReadAt(fd, section.sh_offset, bytes->data(), bytes->size()))
            return fail("its section " + name + " cannot be read");
        close(fd);
        return true;
    }
    return fail("it has no section " + name);
}

bool ReadResources(const std::string& path, std::vector<Resource>* resources,
    std::string* error)
{
    std::vector<uint8> bytes;
    if (!ReadElfSection(path, kSectionName, &bytes, error))
        return false;
    // Decode does not know the path, so it is added here; errors from ReadElfSection already carry
    // it.
    if (!Decode(bytes, resources, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

// The first match wins if a type and id occur twice. The pointer leads into the vector and holds
// only while the vector is neither changed nor destroyed.
const Resource* Find(const std::vector<Resource>& resources, type_code type, int32 id)
{
    for (const Resource& resource : resources) {
        if (resource.type == type && resource.id == id)
            return &resource;
    }
    return nullptr;
}

} // namespace resources
