/*
 * Stores named, typed lists of byte values and turns them into a checksummed byte form and back.
 * The typed Add, Find and Has calls go through AddData and FindData, which hold the checks on
 * names, types, sizes and indices. Unflatten applies the same value check to what it reads, so a
 * message has the same guarantees whether it was built by calls or parsed. Two rules hold
 * throughout: a name occurs once in fields_, and a field has at least one value, all of the
 * field's single type.
 */
#include <Message.h>

#include <cstdint>
#include <cstring>

namespace {

// Byte form: "WPM1", what, field count, the fields, then a CRC-32 of everything before it.
// A field: name length (1 byte, 1..255), the name, type code, value count (at least 1), and
// for each value its size and bytes. Integers are little-endian.
const char kMagic[4] = { 'W', 'P', 'M', '1' };

// The usual reflected CRC-32, a byte at a time. The table is filled by the initializer of `ready`,
// which the language runs once, on the first call, even if several threads arrive together.
uint32 Crc32(const unsigned char* data, size_t size)
{
    static uint32 table[256];
    static bool ready = [] {
        for (uint32 i = 0; i < 256; i++) {
            uint32 c = i;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        return true;
    }();
    (void)ready;
    uint32 crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Lowest byte first on any host: 0x01020304 is appended as 04 03 02 01.
void PutUint32(std::vector<char>& out, uint32 value)
{
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Reads the flat form, never past its end.
class Reader {
public:
    Reader(const unsigned char* data, size_t size)
        : data_(data)
        , size_(size)
    {
    }

    // Compares with what is left instead of adding to the position, since a huge count could wrap
    // the sum round and pass. A failed call moves nothing and leaves `bytes` unset.
    bool Take(size_t count, const unsigned char** bytes)
    {
        if (count > size_ - position_)
            return false;
        *bytes = data_ + position_;
        position_ += count;
        return true;
    }

    // The last byte is widened to uint32 before its shift, because as an int a byte of 0x80 or
    // more would overflow when moved up by 24.
    bool Uint32(uint32* value)
    {
        const unsigned char* bytes;
        if (!Take(4, &bytes))
            return false;
        *value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32>(bytes[3]) << 24);
        return true;
    }

    size_t Left() const { return size_ - position_; }

private:
    const unsigned char* data_;
    size_t size_;
    size_t position_ = 0;
};

// The size every value of a fixed-size type must have; 0 for types of any size.
ssize_t FixedSize(type_code type)
{
    switch (type) {
    case B_BOOL_TYPE:
        return 1;
    case B_INT32_TYPE:
    case B_FLOAT_TYPE:
        return 4;
    case B_INT64_TYPE:
        return 8;
    default:
        return 0;
    }
}

bool ValidName(const char* name)
{
    if (name == nullptr)
        return false;
    size_t length = std::strlen(name);
    return length >= 1 && length <= static_cast<size_t>(BMessage::kMaxNameLength);
}

// AddData and Unflatten both rely on this. The size test for strings has to come first, as it
// guards the read of the last byte. "ab" passes with size 3 and an empty string with size 1; size
// 0 fails.
bool ValidValue(type_code type, const char* data, size_t size)
{
    ssize_t fixed = FixedSize(type);
    if (fixed != 0 && static_cast<size_t>(fixed) != size)
        return false;
    // A string value is its bytes and one terminating zero, with no zero before it.
    if (type == B_STRING_TYPE)
        return size >= 1 && data[size - 1] == '\0' && std::memchr(data, '\0', size - 1) == nullptr;
    return true;
}

} // namespace

BMessage::BMessage()
    : what(0)
{
}

BMessage::BMessage(uint32 command)
    : what(command)
{
}

BMessage::BMessage(const BMessage& other) = default;
BMessage& BMessage::operator=(const BMessage& other) = default;
BMessage::~BMessage() = default;

// The pointer leads into fields_, so adding or removing a field may invalidate it.
const BMessage::Field* BMessage::FindField(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const Field& field : fields_) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

BMessage::Field* BMessage::FindField(const char* name)
{
    return const_cast<Field*>(static_cast<const BMessage*>(this)->FindField(name));
}

// Adding under an existing name appends another value, and the field's type must match. All checks
// come before the first change, so a failed call leaves the message as it was and no field without
// values behind.
status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t size)
{
    if (!ValidName(name) || data == nullptr || size < 0 || type == B_ANY_TYPE)
        return B_BAD_VALUE;
    const char* bytes = static_cast<const char*>(data);
    if (!ValidValue(type, bytes, static_cast<size_t>(size)))
        return B_BAD_VALUE;
    Field* field = FindField(name);
    if (field == nullptr) {
        fields_.push_back({ name, type, {} });
        field = &fields_.back();
    } else if (field->type != type) {
        return B_BAD_TYPE;
    }
    field->values.emplace_back(bytes, bytes + size);
    return B_OK;
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
    return AddData(name, B_INT32_TYPE, &value, sizeof value);
}

status_t BMessage::AddString(const char* name, const char* value)
{
    if (value == nullptr)
        return B_BAD_VALUE;
    // The terminating zero is stored too, which lets FindString hand out the stored bytes directly
    // as a C string.
    return AddData(name, B_STRING_TYPE, value, static_cast<ssize_t>(std::strlen(value) + 1));
}

// Checks name, then type, then index, and the status tells which failed. B_ANY_TYPE accepts a
// field of any type. The data is not copied: the pointer leads into the message's own storage and
// dies when the field is removed or the message emptied. Either output may be null, which is how
// HasData and ReplaceInt32 use it as a mere test.
status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
    ssize_t* size) const
{
    const Field* field = FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (type != B_ANY_TYPE && field->type != type)
        return B_BAD_TYPE;
    if (index < 0 || static_cast<size_t>(index) >= field->values.size())
        return B_BAD_INDEX;
    if (data != nullptr)
        *data = field->values[index].data();
    if (size != nullptr)
        *size = static_cast<ssize_t>(field->values[index].size());
    return B_OK;
}

status_t BMessage::FindInt32(const char* name, int32* value) const
{
    return FindInt32(name, 0, value);
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
    const void* data;
    status_t status = FindData(name, B_INT32_TYPE, index, &data, nullptr);
    // On failure the caller's value is left alone, so a default set beforehand survives.
    if (status == B_OK && value != nullptr)
        std::memcpy(value, data, sizeof *value);
    return status;
}

status_t BMessage::FindString(const char* name, const char** value) const
{
    const void* data;
    status_t status = FindData(name, B_STRING_TYPE, 0, &data, nullptr);
    if (status == B_OK && value != nullptr)
        *value = static_cast<const char*>(data);
    return status;
}

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
    return FindData(name, type, index, nullptr, nullptr) == B_OK;
}

bool BMessage::HasInt32(const char* name, int32 index) const
{
    return HasData(name, B_INT32_TYPE, index);
}

status_t BMessage::ReplaceInt32(const char* name, int32 value)
{
    return ReplaceInt32(name, 0, value);
}

status_t BMessage::ReplaceInt32(const char* name, int32 index, int32 value)
{
    // Success here means that the field exists, the index is in range and the value is 4 bytes
    // long, which the unchecked copy below depends on.
    status_t status = FindData(name, B_INT32_TYPE, index, nullptr, nullptr);
    if (status != B_OK)
        return status;
    std::memcpy(FindField(name)->values[index].data(), &value, sizeof value);
    return B_OK;
}

status_t BMessage::GetInfo(const char* name, type_code* type, int32* count) const
{
    const Field* field = FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (type != nullptr)
        *type = field->type;
    if (count != nullptr)
        *count = static_cast<int32>(field->values.size());
    return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
    int32 count = 0;
    for (const Field& field : fields_)
        count += type == B_ANY_TYPE || field.type == type;
    return count;
}

status_t BMessage::RemoveName(const char* name)
{
    for (auto it = fields_.begin(); it != fields_.end(); ++it) {
        if (name != nullptr && it->name == name) {
            fields_.erase(it);
            return B_OK;
        }
    }
    return B_NAME_NOT_FOUND;
}

status_t BMessage::MakeEmpty()
{
    fields_.clear();
    return B_OK;
}

bool BMessage::IsEmpty() const
{
    return fields_.empty();
}

std::vector<char> BMessage::Flatten() const
{
    std::vector<char> out(kMagic, kMagic + 4);
    PutUint32(out, what);
    PutUint32(out, static_cast<uint32>(fields_.size()));
    for (const Field& field : fields_) {
        // The length gets a single byte, so the limit in ValidName must not exceed 255.
        out.push_back(static_cast<char>(field.name.size()));
        out.insert(out.end(), field.name.begin(), field.name.end());
        PutUint32(out, field.type);
        PutUint32(out, static_cast<uint32>(field.values.size()));
        for (const auto& value : field.values) {
            PutUint32(out, static_cast<uint32>(value.size()));
            out.insert(out.end(), value.begin(), value.end());
        }
    }
    // The sum is computed before PutUint32 appends it, so it covers everything from the magic to
    // the last value but not itself.
    PutUint32(out, Crc32(reinterpret_cast<const unsigned char*>(out.data()), out.size()));
    return out;
}

ssize_t BMessage::FlattenedSize() const
{
    // Builds the whole byte form just to measure it, so asking for the size and then flattening
    // does the work twice.
    return static_cast<ssize_t>(Flatten().size());
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
    // A larger buffer is accepted and its rest left untouched; one that is too small gets nothing
    // written.
    std::vector<char> flat = Flatten();
    if (buffer == nullptr || size < static_cast<ssize_t>(flat.size()))
        return B_BAD_VALUE;
    std::memcpy(buffer, flat.data(), flat.size());
    return B_OK;
}

status_t BMessage::Unflatten(const char* buffer, ssize_t size)
{
    // An empty message is the shortest form: magic, what, field count and checksum, 4 bytes each.
    if (buffer == nullptr || size < 16)
        return B_BAD_VALUE;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
    size_t total = static_cast<size_t>(size);

    // The checksum first: nothing of a damaged buffer is parsed.
    Reader tail(bytes + total - 4, 4);
    uint32 stored;
    tail.Uint32(&stored);
    if (std::memcmp(bytes, kMagic, 4) != 0 || Crc32(bytes, total - 4) != stored)
        return B_BAD_VALUE;

    // Covers what lies between the magic and the checksum, hence 8 bytes less than the total.
    Reader reader(bytes + 4, total - 8);
    uint32 command;
    uint32 fieldCount;
    if (!reader.Uint32(&command) || !reader.Uint32(&fieldCount))
        return B_BAD_VALUE;
    // Every field takes at least 14 bytes, which bounds what a count may claim.
    if (fieldCount > reader.Left() / 14)
        return B_BAD_VALUE;

    // Fields are gathered here and not in fields_, so that a failure halfway leaves the message
    // unchanged.
    std::vector<Field> fields;
    for (uint32 f = 0; f < fieldCount; f++) {
        const unsigned char* nameLength;
        const unsigned char* name;
        uint32 type;
        uint32 valueCount;
        // The order matters: each part is read only once the one before it has proved present. A
        // value takes at least its 4-byte size, so with 40 bytes left a count above 10 is refused
        // before the loop starts.
        if (!reader.Take(1, &nameLength) || *nameLength == 0 || !reader.Take(*nameLength, &name)
            || !reader.Uint32(&type) || !reader.Uint32(&valueCount) || valueCount == 0
            || valueCount > reader.Left() / 4 || type == B_ANY_TYPE)
            return B_BAD_VALUE;
        // Built with an explicit length, so a zero inside the name is kept and can be refused;
        // lookups by C string could never match such a name.
        Field field { std::string(reinterpret_cast<const char*>(name), *nameLength), type, {} };
        if (field.name.find('\0') != std::string::npos)
            return B_BAD_VALUE;
        // FindField stops at the first match, so a second field of the same name would be
        // unreachable.
        for (const Field& other : fields) {
            if (other.name == field.name)
                return B_BAD_VALUE;
        }
        for (uint32 v = 0; v < valueCount; v++) {
            uint32 valueSize;
            const unsigned char* value;
            if (!reader.Uint32(&valueSize) || !reader.Take(valueSize, &value))
                return B_BAD_VALUE;
            const char* data = reinterpret_cast<const char*>(value);
            if (!ValidValue(type, data, valueSize))
                return B_BAD_VALUE;
            field.values.emplace_back(data, data + valueSize);
        }
        fields.push_back(std::move(field));
    }
    // Bytes left over mean that the counts do not describe the whole buffer.
    if (reader.Left() != 0)
        return B_BAD_VALUE;

    what = command;
    fields_ = std::move(fields);
    return B_OK;
}
