// GBK conversion at the file boundary.
#include "TextCodec.h"

#include <gtest/gtest.h>

TEST(TextCodec, RoundTripsChineseTextByteExact)
{
    const std::string utf8 = "确实需要删除当前视场(sight1)吗？";
    const std::string gbk = TextCodec::Utf8ToGbk(utf8);
    EXPECT_EQ(gbk.substr(0, 4), std::string("\xC8\xB7\xCA\xB5"));  // 确实
    EXPECT_EQ(TextCodec::GbkToUtf8(gbk), utf8);
}

TEST(TextCodec, ReplacesWhatCannotBeConverted)
{
    EXPECT_EQ(TextCodec::Utf8ToGbk("a\xF0\x9F\x98\x80" "b"), "a?b");   // emoji: no GBK code
    EXPECT_EQ(TextCodec::Utf8ToGbk("a\xC3"), "a?");                    // truncated sequence
    EXPECT_EQ(TextCodec::GbkToUtf8("x\xC8"), "x\xEF\xBF\xBD");         // half a character
}

TEST(TextCodec, PrefixNeverSplitsADoubleByteCharacter)
{
    const std::string gbk = TextCodec::Utf8ToGbk("ab确实");  // 2 + 2*2 bytes
    EXPECT_EQ(TextCodec::GbkPrefixLength(gbk, 3), 2u);
    EXPECT_EQ(TextCodec::GbkPrefixLength(gbk, 4), 4u);
    EXPECT_EQ(TextCodec::GbkPrefixLength(gbk, 5), 4u);
    EXPECT_EQ(TextCodec::GbkPrefixLength(gbk, 100), 6u);
}
