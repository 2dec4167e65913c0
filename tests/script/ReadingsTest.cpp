// Tool readings in generated script text and in the live state: escaped, typed, never code.
#include "CInterpreter.h"
#include "ReadingRecordView.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// One reading as the fake serves it: a tag, a type and its elements.
struct Reading {
    std::string tag;
    ReadingType type;
    std::vector<ReadingElement> elements;
};

// Serves the ReadingRecordView interface from a vector. k and j must be in range, because the
// vectors are indexed without a check.
class FakeReadings : public ReadingRecordView {
public:
    explicit FakeReadings(std::vector<Reading> readings) : m_readings(std::move(readings)) {}
    int Count() const override { return static_cast<int>(m_readings.size()); }
    std::string Tag(int k) const override { return m_readings[k].tag; }
    ReadingType Type(int k) const override { return m_readings[k].type; }
    int ElementCount(int k) const override { return static_cast<int>(m_readings[k].elements.size()); }
    ReadingElement Element(int k, int j) const override { return m_readings[k].elements[j]; }

private:
    std::vector<Reading> m_readings;
};

// Each helper fills one field of a default ReadingElement. Values always fills all four slots, and
// the unused ones are 0.
ReadingElement Int(std::int64_t v)
{
    ReadingElement e;
    e.integer = v;
    return e;
}

ReadingElement Values(double a, double b = 0, double c = 0, double d = 0)
{
    ReadingElement e;
    e.values = {a, b, c, d};
    return e;
}

ReadingElement Text(const std::string& t)
{
    ReadingElement e;
    e.text = t;
    return e;
}

// Text holding a quote and bracket, a call, a long-comment opener, a newline and a backslash. Any
// of these would end or break a Lua string literal if it were written unescaped.
const std::string kHostile = "\"] os.exit() --[[\n\\";

// Covers every type, a tag containing quotes, an int64 of magnitude above 2^53 (so it cannot be
// held exactly as a double), and a reading with no elements.
FakeReadings Sample()
{
    return FakeReadings({{"count", ReadingType::Int32, {Int(12)}},
                         {"area", ReadingType::Real, {Values(1.5), Values(2.0)}},
                         {"code", ReadingType::Text, {Text(kHostile)}},
                         {"tag with \"quote\"", ReadingType::Int64, {Int(-9007199254740993LL)}},
                         {"center", ReadingType::Point, {Values(3.25, 4)}},
                         {"rgb", ReadingType::Color, {Values(255, 128, 0)}},
                         {"box", ReadingType::Rect, {Values(1, 2, 3, 4)}},
                         {"none", ReadingType::Real, {}}});
}

TEST(Readings, CompileBankWritesEscapedFieldsThatLoadAsData)
{
    const FakeReadings readings = Sample();
    CInterpreter lua;
    std::ostringstream file;
    std::string error;
    // The test writes the table's opening and closing itself, so CompileBank writes only the
    // fields between them.
    file << "__s1_t1={ \n";
    ASSERT_TRUE(lua.CompileBank(file, "s1", "t1", &readings, error)) << error;
    file << "\t }  \n";
    // Integers are written without a decimal point and reals always with one. Every value is
    // followed by a comma, and every field ends with CRLF-free "\n".
    EXPECT_NE(file.str().find("\t\t [\"count\"]={ 12, },\n\t\t [\"area\"]={ 1.5, 2.0, },\n"), std::string::npos)
        << file.str();

    ScratchDir dir;
    // check adds count[1] 12 and area[2] 2.0 to get 14.0, then joins the hostile text, the int64,
    // the point's x and y, the colour's green, the rect's bottom, and the length of the empty
    // reading.
    WriteText(dir.File("bank.lua"), file.str() +
                                        "function check() local t = __s1_t1\n"
                                        "  return t.count[1] + t.area[2] .. '|' .. t.code[1] .. '|' ..\n"
                                        "    t['tag with \"quote\"'][1] .. '|' .. t.center[1].x .. ',' .. t.center[1].y ..\n"
                                        "    '|' .. t.rgb[1].green .. '|' .. t.box[1].bottom .. '|' .. #t.none end\n");
    ASSERT_TRUE(lua.DoEvents(dir.File("bank.lua").c_str(), error)) << error;
    std::string text;
    ASSERT_TRUE(lua.CallProc("check", text)) << text;
    // The int64 comes back digit for digit, so it was written as an integer and not as a double.
    EXPECT_EQ(text, "14.0|" + kHostile + "|-9007199254740993|3.25,4.0|128|4.0|0");
    // A null view is refused.
    EXPECT_FALSE(lua.CompileBank(file, "s1", "t1", nullptr, error));
}

TEST(Readings, SetReadingBankUpdatesTheToolTableInPlace)
{
    ScratchDir dir;
    CInterpreter lua;
    std::string error;
    // The existing tool table has fields the readings lack (left and a function move) and a count
    // that the readings replace.
    WriteText(dir.File("s.lua"), "function m() return 'move' end\n__s1_t1 = { left = 5, move = m, count = { 1 } }\n"
                                 "function get() local t = __s1_t1 return t.left .. t.move() .. t.count[1] .. t.code[1] end\n"
                                 "function fresh() return __s1_new.count[1] end\n");
    ASSERT_TRUE(lua.DoEvents(dir.File("s.lua").c_str(), error)) << error;
    const FakeReadings readings = Sample();
    // The table is updated in place: left and move survive, count becomes 12 and code is added.
    ASSERT_TRUE(lua.SetReadingBank("s1", "t1", &readings));
    std::string text;
    ASSERT_TRUE(lua.CallProc("get", text)) << text;
    EXPECT_EQ(text, "5move12" + kHostile);
    // A tool with no table yet gets a new global __s1_new.
    ASSERT_TRUE(lua.SetReadingBank("s1", "new", &readings));
    ASSERT_TRUE(lua.CallProc("fresh", text)) << text;
    EXPECT_EQ(text, "12");
    EXPECT_FALSE(lua.SetReadingBank("s1", "t1", nullptr));
}

}  // namespace
