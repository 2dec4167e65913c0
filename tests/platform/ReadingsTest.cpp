// The reading record: type codes, element layouts, fixed places and zeroing.
#include "ZkReadings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// Entries keep the order they were set in, and the type codes run from 0 to 9 in that order.
// zrdGetElemValue copies one element and returns its byte count, or 0 if the buffer is too small
// or the element index is past the end. For example, colour 300 is stored as 255, four size
// numbers make two elements of two int32s, five rect floats keep only one element, and the text
// element includes its terminating NUL (8 bytes).
TEST(Readings, EachTypeCopiesItsElementLayout)
{
    ZkReadings r;
    r.SetInt("i", -7);
    r.SetInt64("big", 5000000000LL);
    r.SetReal("real", 12.5);
    r.SetText("text", "QM-2026");
    r.SetColor("colour", 10, 200, 300);
    r.SetNumbers("size", ZRD_SIZE, {3, 4, 5, 6});
    r.SetPoints("point", {1.5, 2.5});
    r.SetQuads("line", ZRD_LINE, {1, 2, 3, 4});
    r.SetQuads("rect", ZRD_RECT, {5, 6, 7, 8, 9});  // the partial second element is dropped
    r.SetQuads("ellipse", ZRD_ELLIPSE, {0, 0, 2, 1});
    struct Case {
        const char* tag;
        int type;
        int elements;
        std::vector<std::uint8_t> first;
    };
    auto bytes = [](const auto& value) {
        std::vector<std::uint8_t> b(sizeof value);
        std::memcpy(b.data(), &value, sizeof value);
        return b;
    };
    const float line[4] = {1, 2, 3, 4}, rect[4] = {5, 6, 7, 8}, ellipse[4] = {0, 0, 2, 1}, point[2] = {1.5f, 2.5f};
    const std::int32_t size[2] = {3, 4};
    const Case cases[] = {
        {"i", 0, 1, bytes(std::int32_t{-7})},     {"big", 1, 1, bytes(std::int64_t{5000000000LL})},
        {"real", 2, 1, bytes(12.5)},              {"text", 3, 1, {'Q', 'M', '-', '2', '0', '2', '6', 0}},
        {"colour", 4, 1, {10, 200, 255}},         {"size", 5, 2, bytes(size)},
        {"point", 6, 1, bytes(point)},            {"line", 7, 1, bytes(line)},
        {"rect", 8, 1, bytes(rect)},              {"ellipse", 9, 1, bytes(ellipse)},
    };
    ASSERT_EQ(zrdGetCount(&r), 10);
    for (int k = 0; k < 10; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.tag);
        EXPECT_STREQ(zrdGetTag(&r, k), c.tag);
        EXPECT_EQ(zrdGetType(&r, k), c.type);
        EXPECT_EQ(zrdGetElemCount(&r, k), c.elements);
        // The 0xEE fill shows any byte the copy did not write.
        std::vector<std::uint8_t> buffer(1025, 0xEE);
        ASSERT_EQ(zrdGetElemValue(&r, k, 0, buffer.data(), buffer.size()), static_cast<int>(c.first.size()));
        buffer.resize(c.first.size());
        EXPECT_EQ(buffer, c.first);
        EXPECT_EQ(zrdGetElemValue(&r, k, 0, buffer.data(), c.first.size() - 1), 0) << "a short buffer gets nothing";
        EXPECT_EQ(zrdGetElemValue(&r, k, c.elements, buffer.data(), 1025), 0);
    }
    // An entry index past the last gives type -1, and an entry with no attachment gives a null
    // pointer.
    EXPECT_EQ(zrdGetType(&r, 10), -1);
    EXPECT_EQ(zrdGetAttach(&r, 0), nullptr);
}

// Declare adds entries in call order, and declaring a tag again keeps its first type. A list
// declared with true starts with no elements. Setting a value never moves an entry. ZeroValues
// keeps all three entries, makes the numbers read 0 rather than the -1 fallback, and empties the
// list.
TEST(Readings, DeclaredReadingsKeepTheirPlaceAndZeroOnReset)
{
    ZkReadings r;
    r.Declare("pass", ZRD_INT);
    r.Declare("text", ZRD_TEXT, true);
    r.Declare("score", ZRD_REAL);
    r.Declare("pass", ZRD_REAL);  // already there: unchanged
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.At(0)->type, ZRD_INT);
    EXPECT_EQ(r.ElementCount("pass"), 1);
    EXPECT_EQ(r.ElementCount("text"), 0) << "a list starts empty";

    r.SetReal("score", 0.9);
    r.SetTexts("text", {"A", "B"});
    r.SetInt("pass", 1);
    EXPECT_STREQ(zrdGetTag(&r, 1), "text") << "setting keeps the place";
    r.ZeroValues();
    EXPECT_EQ(r.Number("score", -1), 0.0);
    EXPECT_EQ(r.Number("pass", -1), 0.0);
    EXPECT_EQ(r.ElementCount("text"), 0);
    EXPECT_EQ(r.Count(), 3);
}
