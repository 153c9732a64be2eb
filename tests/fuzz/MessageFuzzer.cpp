// Any bytes handed to BMessage::Unflatten: refused or read, never trusted. What is read
// flattens back to the same bytes.
//
// A buffer whose checksum is wrong is refused before anything else is looked at, and random
// bytes almost never carry the right one. So most inputs are given the form a flattened
// message has before they are handed over: the magic in front, the CRC-32 of the rest at the
// end. The last byte of the input, which the checksum then overwrites, chooses: one input in
// eight goes as it came, so that the refusal of damaged buffers stays covered too.
#include <Message.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The CRC-32 of IEEE 802.3 (reflected, polynomial 0xEDB88320), as the flat form uses.
uint32_t Crc32(const unsigned char* data, size_t size)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries {};
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; bit++)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
        return entries;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The magic and checksum of a flattened message put into `bytes` (at least 16 of them).
void GiveFlatForm(std::vector<unsigned char>* bytes)
{
    std::memcpy(bytes->data(), "WPM1", 4);
    size_t body = bytes->size() - 4;
    uint32_t crc = Crc32(bytes->data(), body);
    for (int i = 0; i < 4; i++)
        (*bytes)[body + i] = static_cast<unsigned char>(crc >> (8 * i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    if (size >= 16 && (data[size - 1] & 7) != 0)
        GiveFlatForm(&bytes);
    const char* buffer = reinterpret_cast<const char*>(bytes.data());

    BMessage message;
    message.AddInt32("kept", 7);
    if (message.Unflatten(buffer, static_cast<ssize_t>(size)) != B_OK) {
        int32 value = 0;
        if (message.FindInt32("kept", &value) != B_OK || value != 7)
            std::abort(); // a refused buffer changed the message
        return 0;
    }
    std::vector<char> again = message.Flatten();
    if (again.size() != size || !std::equal(again.begin(), again.end(), buffer))
        std::abort();
    return 0;
}
