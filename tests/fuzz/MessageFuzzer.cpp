// Any bytes handed to BMessage::Unflatten: refused or read, never trusted. What is read
// flattens back to the same bytes.
#include <Message.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BMessage message;
    message.AddInt32("kept", 7);
    if (message.Unflatten(reinterpret_cast<const char*>(data), static_cast<ssize_t>(size)) != B_OK) {
        int32 value = 0;
        if (message.FindInt32("kept", &value) != B_OK || value != 7)
            std::abort(); // a refused buffer changed the message
        return 0;
    }
    std::vector<char> again = message.Flatten();
    if (again.size() != size || !std::equal(again.begin(), again.end(), reinterpret_cast<const char*>(data)))
        std::abort();
    return 0;
}
