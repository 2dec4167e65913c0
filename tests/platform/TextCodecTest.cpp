// GBK conversion at the file boundary.
#include "TextCodec.h"

#include <gtest/gtest.h>

TEST(TextCodec, RoundTripsChineseTextByteExact)
{
    const std::string utf8 = "确实需要删除当前视场(sight1)吗？";
    // GBK uses two bytes for each of these characters, so the first four bytes hold the first two
    // characters.
    const std::string gbk = TextCodec::Utf8ToGbk(utf8);
    EXPECT_EQ(gbk.substr(0, 4), std::string("\xC8\xB7\xCA\xB5"));  // 确实
    EXPECT_EQ(TextCodec::GbkToUtf8(gbk), utf8);
}

TEST(TextCodec, ReplacesWhatCannotBeConverted)
{
    // A four-byte character with no GBK code and an incomplete UTF-8 sequence each become a single
    // '?'.
    EXPECT_EQ(TextCodec::Utf8ToGbk("a\xF0\x9F\x98\x80" "b"), "a?b");   // emoji: no GBK code
    EXPECT_EQ(TextCodec::Utf8ToGbk("a\xC3"), "a?");                    // truncated sequence
    // A lead byte with no trail byte decodes to U+FFFD, whose UTF-8 form is the three bytes shown.
    EXPECT_EQ(TextCodec::GbkToUtf8("x\xC8"), "x\xEF\xBF\xBD");         // half a character
}

TEST(TextCodec, PrefixNeverSplitsADoubleByteCharacter)
{
    const std::string gbk = TextCodec::Utf8ToGbk("ab确实");  // 2 + 2*2 bytes
    // The text is "ab" plus two double-byte characters, 6 bytes. A limit of 3 would cut the first
    // character in half, so the prefix stops at 2. Limits 4 and 5 stop after the first character,
    // and 100 keeps all 6.
    EXPECT_EQ(TextCodec::GbkPrefixLength(gbk, 3), 2u);
    EXPECT_EQ(TextCodec::GbkPrefixLength(gbk, 4), 4u);
    EXPECT_EQ(TextCodec::GbkPrefixLength(gbk, 5), 4u);
    EXPECT_EQ(TextCodec::GbkPrefixLength(gbk, 100), 6u);
}

#include "NumberText.h"

#include <clocale>

TEST(NumberText, IgnoresADecimalCommaLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    // Under a decimal-comma locale, FormatDouble and ParseDouble must still use '.'. The old
    // locale is restored before any skip, so later tests run under it.
    const bool haveGerman = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(NumberText::FormatDouble("%f", 10.5), "10.500000");
    EXPECT_DOUBLE_EQ(NumberText::ParseDouble("10.5abc"), 10.5);
    std::setlocale(LC_ALL, saved.c_str());
    if (!haveGerman)
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed; checked under the C locale only";
}

// Leading blanks are skipped and parsing stops at the first non-digit; no digits gives 0. Values
// beyond the int range are clamped to INT_MAX or INT_MIN.
TEST(NumberText, ParsesLikeAtoiWithoutOverflow)
{
    struct Case { const char* text; int value; };
    for (const Case& c : {Case{"12abc", 12}, Case{"  -7", -7}, Case{"", 0}, Case{"x1", 0},
                          Case{"99999999999", 2147483647}, Case{"-99999999999", -2147483647 - 1}})
        EXPECT_EQ(NumberText::ParseInt(c.text), c.value) << c.text;
}
