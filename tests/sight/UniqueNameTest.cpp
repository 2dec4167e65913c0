// Stem-and-number naming, including numbers too long for any integer.
#include "UniqueName.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Wraps a set of names as the "is taken" predicate that MakeUniqueName takes; the lookup compares
// QStrings exactly, so case counts.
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
    // The expected names show the rule: "blob" with nothing taken still gets a number and becomes
    // "blob1". "blob1" with blob1 and blob2 taken counts on to "blob3". "ml07" reparses its digits
    // to 7, so the leading zero goes. "x0" moves up to 1. A name that is only digits, "7", comes
    // back as it is.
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
    // The 24 nines do not wrap around when parsed. The number stops at the int maximum,
    // 2147483647, and the next candidate is printed one past it as "a2147483648".
    const NameParts parts = SplitTrailingNumber("a99999999999999999999999");
    EXPECT_EQ(parts.stem, "a");
    EXPECT_EQ(parts.number, 2147483647);
    EXPECT_EQ(UniqueAmong("a99999999999999999999999", {"a2147483647"}), QString("a2147483648"));
}

TEST(UniqueName, EmptyWantedNameGivesEmpty)
{
    EXPECT_TRUE(UniqueAmong("", {}).isEmpty());
}

TEST(UniqueNameIndex, AgreesWithTheScanOverHolesLaterNumbersAndOtherStems)
{
    const QStringList held = {"blob1", "blob2", "blob4", "line1", "blob01", "x"};
    UniqueNameIndex index;
    for (const QString& name : held)
        index.Add(name);
    // Both sides must see the same names, so this predicate also counts blob3 as taken, matching
    // the Add of blob3 below.
    const auto taken = [&](const QString& name) { return held.contains(name) || name == QStringLiteral("blob3"); };
    // This runs before blob3 is added, so the index and the scan are compared over the hole at 3,
    // checked against the held list alone.
    EXPECT_EQ(index.MakeUnique(QStringLiteral("blob1")), MakeUniqueName(QStringLiteral("blob1"), [&](const QString& n) { return held.contains(n); }));
    index.Add(QStringLiteral("blob3"));
    // "blob01" is held as its own string apart from "blob1", and "x" and "line1" are other stems,
    // so the index must keep stems and exact strings apart just as the scan does.
    for (const char* wanted : {"blob1", "blob", "blob4", "blob9", "line", "x", "y7", "blob01"})
        EXPECT_EQ(index.MakeUnique(QString::fromLatin1(wanted)), MakeUniqueName(QString::fromLatin1(wanted), taken)) << wanted;
    EXPECT_EQ(index.MakeUnique(QString()), QString());
}
