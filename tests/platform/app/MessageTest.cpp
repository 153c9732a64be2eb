/*
 * Exercises BMessage both as a container of typed, multi-value fields and as a flat byte format.
 * The first test checks lookups by name, type and index, and the status each refusal returns. The
 * later ones send a sample message through Flatten and Unflatten, then damage its bytes, and
 * finally assemble buffers by hand whose checksum is correct, so that refusal has to come from
 * checks on the contents.
 */
#include <Message.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

TEST(MessageTest, TypedFieldsKeepTheirValuesAndTypes)
{
    BMessage message(0x74657374);
    EXPECT_TRUE(message.IsEmpty());
    EXPECT_EQ(message.AddInt32("speed", 3), B_OK);
    // Adding under an existing name appends to that field: 3 sits at index 0, -4 at index 1, and
    // index 2 is the first one out of range.
    EXPECT_EQ(message.AddInt32("speed", -4), B_OK);
    EXPECT_EQ(message.AddString("name", "whirl"), B_OK);

    int32 value = 0;
    EXPECT_EQ(message.FindInt32("speed", &value), B_OK);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(message.FindInt32("speed", 1, &value), B_OK);
    EXPECT_EQ(value, -4);
    EXPECT_EQ(message.FindInt32("speed", 2, &value), B_BAD_INDEX);
    EXPECT_TRUE(message.HasInt32("speed", 1));
    EXPECT_FALSE(message.HasInt32("speed", 2));

    // A field of another type is not an int32 field: found by name, refused by type.
    EXPECT_EQ(message.FindInt32("name", &value), B_BAD_TYPE);
    EXPECT_FALSE(message.HasInt32("name"));
    EXPECT_EQ(message.AddInt32("name", 1), B_BAD_TYPE);
    EXPECT_EQ(message.ReplaceInt32("name", 1), B_BAD_TYPE);
    EXPECT_EQ(message.FindInt32("missing", &value), B_NAME_NOT_FOUND);
    EXPECT_EQ(message.ReplaceInt32("missing", 1), B_NAME_NOT_FOUND);

    EXPECT_EQ(message.ReplaceInt32("speed", 1, 9), B_OK);
    EXPECT_EQ(message.FindInt32("speed", 1, &value), B_OK);
    EXPECT_EQ(value, 9);
    type_code type;
    int32 count;
    EXPECT_EQ(message.GetInfo("speed", &type, &count), B_OK);
    EXPECT_EQ(type, B_INT32_TYPE);
    EXPECT_EQ(count, 2);
    // "speed" and "name" make two; the refused calls on "name" and "missing" must not have created
    // a field.
    EXPECT_EQ(message.CountNames(), 2);
    EXPECT_EQ(message.CountNames(B_STRING_TYPE), 1);

    EXPECT_EQ(message.AddInt32("", 1), B_BAD_VALUE);
    EXPECT_EQ(message.AddInt32(nullptr, 1), B_BAD_VALUE);
    // The flat form stores a name's length in one byte, so 255 characters is the longest that fits
    // and 256 is the first refused.
    EXPECT_EQ(message.AddInt32(std::string(256, 'x').c_str(), 1), B_BAD_VALUE);
    EXPECT_EQ(message.AddString("text", nullptr), B_BAD_VALUE);
}

BMessage Sample()
{
    BMessage message(0x12345678);
    message.AddInt32("CycleSpeed", 5);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int; together with the
    // next value it covers both ends of the range.
    message.AddInt32("DrawingGap", -2147483647 - 1);
    message.AddInt32("DrawingGap", 2147483647);
    message.AddString("label", "a text");
    // The length is explicit because the data starts with a zero byte, and it leaves out the
    // literal's own terminator.
    message.AddData("raw", B_RAW_TYPE, "\0\1\2", 3);
    return message;
}

// Compares fields through their flattened bytes, so names, types and values are covered without
// listing them.
bool SameMessage(const BMessage& a, const BMessage& b)
{
    return a.what == b.what && a.Flatten() == b.Flatten();
}

TEST(MessageTest, FlattenAndUnflattenRoundTrip)
{
    BMessage original = Sample();
    std::vector<char> flat = original.Flatten();
    EXPECT_EQ(original.FlattenedSize(), static_cast<ssize_t>(flat.size()));
    BMessage copy;
    ASSERT_EQ(copy.Unflatten(flat.data(), flat.size()), B_OK);
    EXPECT_TRUE(SameMessage(copy, original));
    int32 value;
    EXPECT_EQ(copy.FindInt32("DrawingGap", 1, &value), B_OK);
    EXPECT_EQ(value, 2147483647);

    std::vector<char> buffer(flat.size());
    EXPECT_EQ(original.Flatten(buffer.data(), buffer.size()), B_OK);
    EXPECT_EQ(buffer, flat);
    EXPECT_EQ(original.Flatten(buffer.data(), buffer.size() - 1), B_BAD_VALUE);

    BMessage empty;
    std::vector<char> emptyFlat = empty.Flatten();
    // The copy still holds the sample's fields here, so ending up empty shows that Unflatten
    // replaces the contents instead of merging.
    EXPECT_EQ(copy.Unflatten(emptyFlat.data(), emptyFlat.size()), B_OK);
    EXPECT_TRUE(copy.IsEmpty());
}

// Damage of every kind is refused, and the message keeps what it held.
TEST(MessageTest, DamagedBuffersAreRefused)
{
    std::vector<char> flat = Sample().Flatten();
    BMessage target(7);
    target.AddInt32("kept", 1);
    std::vector<char> before = target.Flatten();
    // All refusals share one target, compared with its bytes from before the first, so even a
    // partly applied buffer shows up.
    auto refuse = [&](const std::vector<char>& bytes) {
        EXPECT_EQ(target.Unflatten(bytes.data(), bytes.size()), B_BAD_VALUE);
        EXPECT_EQ(target.Flatten(), before);
    };

    // Flips one bit in each byte in turn, the checksum's own bytes included; a CRC-32 detects any
    // single-bit error.
    for (size_t i = 0; i < flat.size(); i++) {
        std::vector<char> flipped = flat;
        flipped[i] ^= 0x10;
        refuse(flipped);
    }
    // Tries every proper prefix, from no bytes at all to one byte short.
    for (size_t length = 0; length < flat.size(); length++)
        refuse(std::vector<char>(flat.begin(), flat.begin() + length));
    std::vector<char> longer = flat;
    longer.push_back(0);
    refuse(longer);
    EXPECT_EQ(target.Unflatten(nullptr, 100), B_BAD_VALUE);
}

// Buffers whose checksum is right but whose contents lie.
TEST(MessageTest, ConsistentChecksumDoesNotMakeBadContentsTrusted)
{
    // Appends the low byte first: 0x7fffffff becomes ff ff ff 7f.
    auto put32 = [](std::vector<unsigned char>& out, uint32 v) {
        for (int i = 0; i < 4; i++)
            out.push_back((v >> (8 * i)) & 0xff);
    };
    // Builds the magic, what 0, the field count, the given field bytes, and a valid checksum.
    auto build = [&](uint32 fieldCount, const std::vector<unsigned char>& fields,
                     std::vector<unsigned char> out = { 'W', 'P', 'M', '1' }) {
        put32(out, 0);
        // The count is written as given, not derived from the field bytes, so a case can make the
        // two disagree.
        put32(out, fieldCount);
        out.insert(out.end(), fields.begin(), fields.end());
        // Bitwise CRC-32, low bit first, over everything so far including the magic; it starts
        // from all ones and is inverted when appended.
        uint32 crc = 0xFFFFFFFFu;
        for (unsigned char byte : out) {
            crc ^= byte;
            for (int k = 0; k < 8; k++)
                crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        put32(out, crc ^ 0xFFFFFFFFu);
        return std::vector<char>(out.begin(), out.end());
    };
    // Lays out a field as name length, name, type, value count, then each value's length and
    // bytes. The count is independent of the values passed, so it can lie too.
    auto field = [&](const std::string& name, uint32 type, uint32 count,
                     std::vector<std::vector<unsigned char>> values) {
        std::vector<unsigned char> out;
        out.push_back(static_cast<unsigned char>(name.size()));
        for (char c : name)
            out.push_back(static_cast<unsigned char>(c));
        put32(out, type);
        put32(out, count);
        for (const auto& value : values) {
            put32(out, static_cast<uint32>(value.size()));
            out.insert(out.end(), value.begin(), value.end());
        }
        return out;
    };
    const std::vector<unsigned char> four = { 1, 0, 0, 0 };

    // The builder itself makes a good buffer.
    BMessage message;
    // Without this control, a mistake in the builder would get every case below refused for the
    // wrong reason.
    std::vector<char> good = build(1, field("a", B_INT32_TYPE, 1, { four }));
    ASSERT_EQ(message.Unflatten(good.data(), good.size()), B_OK);

    struct Case {
        const char* what;
        std::vector<char> bytes;
    };
    auto twoFields = field("a", B_INT32_TYPE, 1, { four });
    auto second = field("a", B_INT32_TYPE, 1, { four });
    twoFields.insert(twoFields.end(), second.begin(), second.end());
    // This extra byte lies before the checksum and is covered by it, unlike one appended to a
    // finished buffer.
    auto trailing = field("a", B_INT32_TYPE, 1, { four });
    trailing.push_back(0);
    // Announces one value but supplies only its length, 0x7fffffff, with no bytes behind it.
    auto overlong = field("a", B_INT32_TYPE, 1, {});
    put32(overlong, 0x7fffffff);
    // The name with a zero inside passes its length of 3 explicitly; otherwise the string would
    // end at the zero and become the valid name "a".
    const Case cases[] = {
        { "more fields than bytes", build(100000000, field("a", B_INT32_TYPE, 1, { four })) },
        { "fewer fields than said", build(2, field("a", B_INT32_TYPE, 1, { four })) },
        { "an empty name", build(1, field("", B_INT32_TYPE, 1, { four })) },
        { "a zero in the name", build(1, field(std::string("a\0b", 3), B_INT32_TYPE, 1, { four })) },
        { "an int32 of three bytes", build(1, field("a", B_INT32_TYPE, 1, { { 1, 2, 3 } })) },
        { "no values", build(1, field("a", B_INT32_TYPE, 0, {})) },
        { "a huge value count", build(1, field("a", B_INT32_TYPE, 0xffffffffu, { four })) },
        { "a value longer than the buffer", build(1, overlong) },
        { "the same name twice", build(2, twoFields) },
        { "a string without its zero", build(1, field("s", B_STRING_TYPE, 1, { { 'h', 'i' } })) },
        { "a string with a zero inside", build(1, field("s", B_STRING_TYPE, 1, { { 'h', 0, 'i', 0 } })) },
        { "the any type", build(1, field("a", B_ANY_TYPE, 1, { four })) },
        { "a byte after the last field", build(1, trailing) },
        { "another magic",
            build(1, field("a", B_INT32_TYPE, 1, { four }), { 'W', 'P', 'M', '2' }) },
    };
    for (const Case& c : cases) {
        // A fresh target for each case, so that being empty afterwards proves nothing of the
        // refused buffer was kept.
        BMessage target;
        EXPECT_EQ(target.Unflatten(c.bytes.data(), c.bytes.size()), B_BAD_VALUE) << c.what;
        EXPECT_TRUE(target.IsEmpty()) << c.what;
    }
}

} // namespace
