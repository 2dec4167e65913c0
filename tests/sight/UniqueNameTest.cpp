// Stem-and-number naming, including numbers too long for any integer.
#include "UniqueName.h"

#include <gtest/gtest.h>

#include <set>

namespace {

QString UniqueAmong(const QString& wanted, const std::set<QString>& names)
{
    return MakeUniqueName(wanted, [&](const QString& n) { return names.count(n) > 0; });
}

}  // namespace

TEST(UniqueName, CountsUpFromTheTrailingNumber)
{
    struct Case {
        const char* wanted;
        std::set<QString> taken;
        const char* expected;
    };
    const Case cases[] = {
        {"blob", {}, "blob1"},
        {"blob", {"blob1"}, "blob2"},
        {"blob1", {"blob1", "blob2"}, "blob3"},
        {"ml07", {}, "ml7"},
        {"x0", {}, "x1"},
        {"plex1", {"plex1"}, "plex2"},
        {"Blob", {"blob1"}, "Blob1"},  // exact comparison
        {"7", {}, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(UniqueAmong(c.wanted, c.taken), QString(c.expected));
    }
}

TEST(UniqueName, HugeTrailingNumberSaturatesInsteadOfOverflowing)
{
    const NameParts parts = SplitTrailingNumber("a99999999999999999999999");
    EXPECT_EQ(parts.stem, "a");
    EXPECT_EQ(parts.number, 2147483647);
    EXPECT_EQ(UniqueAmong("a99999999999999999999999", {"a2147483647"}), QString("a2147483648"));
}

TEST(UniqueName, EmptyWantedNameGivesEmpty)
{
    EXPECT_TRUE(UniqueAmong("", {}).isEmpty());
}
