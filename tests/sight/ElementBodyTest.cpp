// Stored element bodies: every kind's own body round-trips, and hostile bodies are refused or
// handled without a crash, a hang or a blow-up.
#include "ElementBodyCheck.h"

#include "CAreaCal.h"
#include "CCurveCal.h"
#include "CDiskHelper.h"
#include "CUCObj.h"
#include "ZkStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using ElementBodyCheck::Check;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Writes a body field by field as a stored file holds it.
struct BodyWriter {
    ZkMemoryStream stream;
    // The kind, stored unsigned, is written both at the opening and at the closing of the object.
    unsigned tag;

    // Writes the common header: tag, name "e1", a caption, four int rectangle fields, the angle,
    // then seven ints; by default the rectangle is 0, 0, 100, 80 at angle 0.
    explicit BodyWriter(int kind, __zk_rect rect = {0, 0, 100, 80}, double angle = 0.0) : tag(static_cast<unsigned>(kind))
    {
        CDiskHelper::BEGIN_OBJ_OUT(&stream, tag);
        CDiskHelper::Write(&stream, std::string("e1"));
        CDiskHelper::Write(&stream, std::string("caption"));
        for (int v : {rect.left, rect.top, rect.right, rect.bottom})
            CDiskHelper::Write(&stream, v);
        CDiskHelper::Write(&stream, angle);
        for (int v : {1, 1, 0, 0x00FF00, 0xFF0000, 0, 0})  // visible, line width and type, colours, style
            CDiskHelper::Write(&stream, v);
    }
    // Three more ints come after the common header; Curve and Area both start with them.
    BodyWriter& Caliber()
    {
        for (int v : {0xFFFFFF, 12, 1})  // text colour, font size, caption shown
            CDiskHelper::Write(&stream, v);
        return *this;
    }
    BodyWriter& Ints(std::initializer_list<int> values)
    {
        for (int v : values)
            CDiskHelper::Write(&stream, v);
        return *this;
    }
    BodyWriter& Reals(std::initializer_list<double> values)
    {
        for (double v : values)
            CDiskHelper::Write(&stream, v);
        return *this;
    }
    // type, count and values of a curve or an area (an area also stores its display style first)
    BodyWriter& Curve(int type, std::initializer_list<double> values)
    {
        // For example, Curve(ZCT_LINE, {1, 2, 3, 4}) writes the caliber ints, the type, the count
        // 4, then four doubles; Area writes an extra 0 between type and count.
        return Caliber().Ints({type, static_cast<int>(values.size())}).Reals(values);
    }
    BodyWriter& Area(int type, std::initializer_list<double> values)
    {
        return Caliber().Ints({type, 0, static_cast<int>(values.size())}).Reals(values);
    }
    // Closes the object with the same tag; cases that need a body cut short do not call End.
    std::vector<std::uint8_t> End()
    {
        CDiskHelper::END_OBJ_OUT(&stream, tag);
        return stream.Bytes();
    }
};

}  // namespace

TEST(ElementBody, EveryKindsOwnBodyRoundTripsThroughEverythingASightDoes)
{
    // The scan must find 62 kinds, and each one's default body must be taken and pass every check.
    ASSERT_EQ(ElementBodyCheck::AllKinds().size(), 62u);
    for (int kind : ElementBodyCheck::AllKinds()) {
        const ElementBodyCheck::Outcome outcome = Check(kind, ElementBodyCheck::DefaultBody(kind));
        EXPECT_TRUE(outcome.read) << kind;
        EXPECT_EQ(outcome.failure, "") << kind;
    }
}

TEST(ElementBody, HostileBodiesAreRefusedOrHandledSafely)
{
    // Every case, taken or refused, must report no failure and finish within five seconds.
    enum class Expect { Refused, Taken };
    struct Case {
        const char* what;
        int kind;
        std::function<std::vector<std::uint8_t>()> body;
        Expect expect;
    };
    // These are captured by value by the lambdas that use [=].
    const double big = 1e12, huge = 1e19;
    // Bodies are built only when the loop reaches each case, through these lambdas.
    const Case cases[] = {
        // value counts: a curve's type is its class's own, each type has its count
        {"point with the ellipse type and two values", 2317, [] { return BodyWriter(2317).Curve(ZCT_ELLIPSE, {1, 2}).Ints({0}).End(); }, Expect::Refused},
        {"point with its own type", 2317, [] { return BodyWriter(2317).Curve(ZCT_POINT, {1, 2}).Ints({0}).End(); }, Expect::Taken},
        {"arc element with two values", 2315, [] { return BodyWriter(2315).Curve(ZCT_ARC, {1, 2}).Ints({0}).End(); }, Expect::Refused},
        {"polyline with an odd count", 2311, [] { return BodyWriter(2311).Curve(ZCT_POLYLINE, {1, 2, 3}).Ints({0}).End(); }, Expect::Refused},
        {"circle area with two values", 1852, [] { return BodyWriter(1852).Area(ZPK_CIRCLE, {1, 2}).Ints({0}).End(); }, Expect::Refused},
        {"sector with three values", 1855, [] { return BodyWriter(1855).Area(ZPK_SECTOR, {1, 2, 3}).Ints({0}).End(); }, Expect::Refused},
        {"polygon of two points", 1812, [] { return BodyWriter(1812).Area(ZPK_POLYGON, {1, 2, 3, 4}).Ints({0}).End(); }, Expect::Refused},
        // angles far below zero: refused past the coordinate range, quick within it
        {"sector ending at -1e12", 1855, [=] { return BodyWriter(1855).Area(ZPK_SECTOR, {50, 40, 30, 0, -big}).Ints({0}).End(); }, Expect::Refused},
        {"ring ending at -1e19", 1858, [=] { return BodyWriter(1858).Area(ZPK_TORUS, {50, 40, 10, 30, 0, -huge}).Ints({0}).End(); }, Expect::Refused},
        {"arc line ending at -1e19", 2315, [=] { return BodyWriter(2315).Curve(ZCT_ARC, {50, 40, 30, 0, -huge}).Ints({0}).End(); }, Expect::Refused},
        {"angle arc ending at -1.6e7", 2389, [] { return BodyWriter(2389).Curve(ZCT_ARC, {50, 40, 30, 0, -1.6e7}).Ints({0}).End(); }, Expect::Taken},
        {"sector ending at -1.6e7", 1855, [] { return BodyWriter(1855).Area(ZPK_SECTOR, {50, 40, 30, 0, -1.6e7}).Ints({0}).End(); }, Expect::Taken},
        // a sweep of many turns draws and hit-tests as one turn
        {"arc line sweeping 1e9 degrees", 2315, [] { return BodyWriter(2315).Curve(ZCT_ARC, {50, 40, 30, 0, 1e9}).Ints({0}).End(); }, Expect::Refused},
        {"arc line sweeping 1.6e7 degrees", 2315, [] { return BodyWriter(2315).Curve(ZCT_ARC, {50, 40, 30, -1.6e7, 1.6e7}).Ints({0}).End(); }, Expect::Taken},
        // numbers no geometry can compute with
        {"line with a NaN", 2306, [] { return BodyWriter(2306).Curve(ZCT_LINE, {1, kNaN, 3, 4}).Ints({0}).End(); }, Expect::Refused},
        {"line past the coordinate range", 2306, [] { return BodyWriter(2306).Curve(ZCT_LINE, {1, 2, 3e9, 4}).Ints({0}).End(); }, Expect::Refused},
        {"rectangle area past the int range", 1802, [] { return BodyWriter(1802).Area(ZPK_RECT, {-3e9, 0, 3e9, 10}).Ints({0}).End(); }, Expect::Refused},
        {"mark rectangle of the whole int range", -4055, [] { return BodyWriter(-4055, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}).Ints({0}).End(); }, Expect::Refused},
        {"mark rectangle at the coordinate limit", -4083, [] { return BodyWriter(-4083, {-16777216, -16777216, 16777216, 16777216}).End(); }, Expect::Taken},
        {"turned mark of an infinite angle", -4095, [] { return BodyWriter(-4095, {0, 0, 10, 10}, INFINITY).End(); }, Expect::Refused},
        {"line mark from INT_MIN", -4085, [] { return BodyWriter(-4085).Ints({INT_MIN, 0, 10, 10, 0}).End(); }, Expect::Refused},
        {"two-point circle with a NaN point", 1854, [] { return BodyWriter(1854).Area(ZPK_CIRCLE, {50, 40, 10, 10}).Ints({0}).Reals({40, 40, kNaN, 40}).End(); }, Expect::Refused},
        {"three-point circle, points nearly in line", 1853, [] { return BodyWriter(1853).Area(ZPK_CIRCLE, {50, 40, 10, 10}).Ints({0}).Reals({0, 0, 1e6, 1e-9, 2e6, 0}).End(); }, Expect::Taken},
        // a body cut short leaves the element as it was, not half read
        {"tool cut after a huge font size", 614, [] { return BodyWriter(614).Ints({0xFFFFFF, 1912602638}).End(); }, Expect::Refused},
        {"mark cut after a rectangle of the whole int range", -4084, [] {
             // Written by hand: the body stops right after the rectangle, with no angle, style or
             // closing tag, and the caption is an empty string.
             ZkMemoryStream s;
             CDiskHelper::BEGIN_OBJ_OUT(&s, static_cast<unsigned>(-4084));
             CDiskHelper::Write(&s, std::string("z"));
             CDiskHelper::Write(&s, std::string(""));
             for (int v : {INT_MIN, INT_MIN, INT_MAX, INT_MAX})
                 CDiskHelper::Write(&s, v);
             return s.Bytes();
         }, Expect::Refused},
        {"square turned by 1e15 degrees", 1803, [] { return BodyWriter(1803, {0, 0, 50, 50}, 1e15).Area(ZPK_RECT, {0, 0, 50, 50}).Ints({0}).End(); }, Expect::Taken},
    };
    for (const Case& c : cases) {
        // The timing covers both building the body and the whole check.
        const auto started = std::chrono::steady_clock::now();
        const ElementBodyCheck::Outcome outcome = Check(c.kind, c.body());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Whether the body was read must match the expected outcome exactly; a refused body still
        // passes only if the element then survives its use on the canvas.
        EXPECT_EQ(outcome.read, c.expect == Expect::Taken) << c.what;
        EXPECT_EQ(outcome.failure, "") << c.what;
        EXPECT_LT(seconds, 5.0) << c.what << ": no loop or blow-up may depend on a stored number";
    }
}
