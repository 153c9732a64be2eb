// The resources a file carries: typed, numbered, named blocks of bytes, which the system reads
// from the file (its type, its version, its icons). A built file keeps them in an ELF
// section of their own, which is not loaded into memory:
//
//   offset  size         what
//   0       4            "WPRS"
//   4       4            layout version, 1
//   8       4            count of resources
//   12      24 x count   per resource: type code, id, name offset, name size, data offset,
//                        data size (offsets from the start of the section)
//   ...                  the names (without a terminating zero) and the data
//
// All numbers are little-endian 32-bit; the id is signed. A type code is four characters,
// the first in the highest byte ('MIMS' is 0x4d494d53).
#pragma once

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace resources {

inline constexpr const char* kSectionName = ".whirlpane.resources";

struct Resource {
    type_code type = 0;
    int32 id = 0;
    std::string name;
    std::vector<uint8> data;

    bool operator==(const Resource&) const = default;
};

// A version block, as a 'APPV' resource holds two of (the application's and the system's):
// five 32-bit numbers, then the short and the long information, each zero-padded.
struct VersionInfo {
    uint32 major = 0;
    uint32 middle = 0;
    uint32 minor = 0;
    uint32 variety = 0; // 0 development, 1 alpha, 2 beta, 3 gamma, 4 golden master, 5 final
    uint32 internal = 0;
    std::string shortInfo;
    std::string longInfo;
};
inline constexpr size_t kShortInfoSize = 64;
inline constexpr size_t kLongInfoSize = 256;
inline constexpr size_t kVersionInfoSize = 5 * 4 + kShortInfoSize + kLongInfoSize;

std::vector<uint8> EncodeVersion(const VersionInfo& version);
// The block at `data` (kVersionInfoSize bytes); a text fills its field up to the first zero.
VersionInfo DecodeVersion(const uint8* data);

// The type code of four characters: MakeType("MIMS") is 0x4d494d53.
constexpr type_code MakeType(const char (&code)[5])
{
    return static_cast<type_code>(static_cast<uint8>(code[0])) << 24
        | static_cast<type_code>(static_cast<uint8>(code[1])) << 16
        | static_cast<type_code>(static_cast<uint8>(code[2])) << 8
        | static_cast<type_code>(static_cast<uint8>(code[3]));
}

// "MIMS" for 0x4d494d53; ParseType takes the four characters, quotes optional.
std::string TypeName(type_code type);
bool ParseType(const std::string& text, type_code* type);

std::vector<uint8> Encode(const std::vector<Resource>& resources);
// False with the reason when the bytes are not a whole, consistent resource section.
bool Decode(const std::vector<uint8>& bytes, std::vector<Resource>* resources,
    std::string* error);

// The contents of the named section of a 64-bit little-endian ELF file.
bool ReadElfSection(const std::string& path, const std::string& name, std::vector<uint8>* bytes,
    std::string* error);

// The resources that the file at `path` carries.
bool ReadResources(const std::string& path, std::vector<Resource>* resources,
    std::string* error);

// The one with this type and id, or null.
const Resource* Find(const std::vector<Resource>& resources, type_code type, int32 id);

} // namespace resources
