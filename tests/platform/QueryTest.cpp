// The query language over an image, with the shipped scri4m.esi: results, statement types, the
// sandbox's limits and the image's read-only view.
#include "CCvql.h"
#include "QuerySandbox.h"
#include "QueryValueText.h"
#include "ZkImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

// Every RunQuery loads this script into a new CCvql before running its statement.
constexpr const char* kScript = QUEL_SOURCE_DIR "/res/zol/escript/scri4m.esi";

// Destroys the wrapped image when the test scope ends, including when an ASSERT returns early.
struct OwnedImage {
    ZkImage image;
    explicit OwnedImage(ZkImage i) : image(i) {}
    ~OwnedImage() { zkDestroyImage(image); }
};

// 6 x 4 grey image whose pixel (x, y) holds 10 * y + x.
ZkImage GreyRamp()
{
    // Rows are indexed by the width step rather than the width, because a row may hold more bytes
    // than its pixels. The values run from 0 at (0, 0) to 35 at (5, 3). The row means are 2.5 +
    // 10y, so the whole-image mean is 17.5.
    ZkImage image = zkCreateImage(RIT_GRAY, 6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) zkiGetData(image)[y * zkiGetWidthStep(image) + x] = static_cast<std::uint8_t>(10 * y + x);
    return image;
}

// Collects everything one execution leaves behind, so that each case can be checked after its
// query object is gone.
struct Outcome {
    int status;
    int type;
    std::string result;
    std::string error;
};

// A new CCvql is built for each call, so no state is shared between cases. The Load check is an
// EXPECT, so a failed load still lets Excute run and report the failure through the status.
Outcome RunQuery(const char* statement, ZkImage image, std::chrono::milliseconds budget = std::chrono::milliseconds(5000))
{
    CCvql query;
    EXPECT_NE(query.Load(kScript), 0) << query.GetErrorText();
    query.SetBudget(budget);
    const int status = query.Excute(statement, image, nullptr);
    return {status, query.GetStatementType(), query.GetResult(), query.GetErrorText()};
}

}  // namespace

// Expressions give their values joined by ", ", while statements (assignments, loops, return) give
// an empty result. The region arguments are x, y, width and height. For example, mean(1, 1, 2, 2)
// covers 11, 12, 21 and 22, giving 16.5. Clipping mean(4, 2, 10, 10) to the image leaves 24, 25,
// 34 and 35, giving 29.5. count(20, 29) counts the six row-2 values. A region fully outside the
// image, or one of zero width, gives nil for the statistics and 0 for count.
TEST(Query, ExpressionsGiveTheirValueStatementsRunForTheirEffect)
{
    OwnedImage grey(GreyRamp());
    struct Case { const char* statement; int type; const char* result; };
    const Case cases[] = {
        {"1 + 2", CCvql::kExpression, "3"},
        {"7 / 2", CCvql::kExpression, "3.5"},
        {"width(), height(), image.type", CCvql::kExpression, "6, 4, 8"},
        {"'Abc' .. \"D\"", CCvql::kExpression, "AbcD"},
        {"{3, 1, z = 'q', a = {true}, [\"two words\"] = 2}", CCvql::kExpression,
         "{3, 1, [\"two words\"]=2, a={true}, z=q}"},
        {"nil", CCvql::kExpression, "nil"},
        {"mean(), min(), max()", CCvql::kExpression, "17.5, 0, 35"},
        {"mean(1, 1, 2, 2), min(1, 1, 2, 2), max(1, 1, 2, 2)", CCvql::kExpression, "16.5, 11, 22"},
        {"mean(4, 2, 10, 10), count(20, 29)", CCvql::kExpression, "29.5, 6"},  // clipped region
        {"mean(9, 9, 2, 2), min(0, 0, 0, 5), count(0, 255, -5, -5, 2, 2)", CCvql::kExpression, "nil, nil, 0"},
        {"image", CCvql::kExpression, "image 6x4 type 8"},
        {"table.concat(table.move({1, 2, 3}, 1, 3, 2), ',')", CCvql::kExpression, "1,1,2,3"},
        {"(function() local t = {1, 3} table.insert(t, 2, 2) table.insert(t, 4) return table.remove(t, 1), t end)()",
         CCvql::kExpression, "1, {2, 3, 4}"},
        {"x = mean() y = x * 2", CCvql::kStatement, ""},
        {"local t = {} for i = 1, 3 do t[i] = gray(i, 0) end return t", CCvql::kStatement, ""},
    };
    for (const Case& c : cases) {
        const Outcome out = RunQuery(c.statement, grey.image);
        EXPECT_EQ(out.status, 0) << c.statement << ": " << out.error;
        EXPECT_EQ(out.type, c.type) << c.statement;
        EXPECT_EQ(out.result, c.result) << c.statement;
    }
}

// A failure gives status -1 and an empty result. Parse errors carry the "query:1:" chunk prefix,
// and errors raised by the image functions are matched by substring only.
TEST(Query, FailuresGiveTheMessageAndNoResult)
{
    OwnedImage grey(GreyRamp());
    struct Case { const char* statement; const char* error; };
    const Case cases[] = {
        {"x = = 1", "query:1: unexpected symbol near '='"},
        {"1 +", "query:1: unexpected symbol near <eof>"},
        {"if x then", "query:1: 'end' expected near <eof>"},
        {"error('stop here')", "query:1: stop here"},
        {"nosuch(1)", "attempt to call a nil value (global 'nosuch')"},
        {"mean(0.5, 0, 2, 2)", "x must be a whole number"},
        {"image.pixel('a', 0)", "number expected"},
    };
    for (const Case& c : cases) {
        const Outcome out = RunQuery(c.statement, grey.image);
        EXPECT_EQ(out.status, -1) << c.statement;
        EXPECT_NE(out.error.find(c.error), std::string::npos) << c.statement << ": " << out.error;
        EXPECT_EQ(out.result, "") << c.statement;
    }
}

// The first loop checks that the listed globals and string functions are nil. The second checks
// that calls reaching them another way fail; the gsub case goes through the string metatable's
// __index rather than the global. In the final find check, a function call that is not last in a
// list gives only its first value, so find('a.c', '.') adds 2 and find('%d') adds 2, 3.
TEST(Query, NothingReachesFilesProgramsOrCodeLoading)
{
    OwnedImage grey(GreyRamp());
    for (const char* name : {"os", "io", "load", "loadstring", "dofile", "loadfile", "require", "package", "debug",
                             "print", "coroutine", "string.dump", "string.gsub", "string.match", "string.gmatch"}) {
        const Outcome out = RunQuery((std::string("type(") + name + ")").c_str(), grey.image);
        EXPECT_EQ(out.result, "nil") << name;
    }
    const char* marker = "/tmp/quelmark-query-escape";
    // The marker is removed first, so its absence afterwards shows that none of the statements
    // created it.
    std::remove(marker);
    for (const std::string& statement : {std::string("io.open('") + marker + "', 'w')",
                                        std::string("os.execute('touch ") + marker + "')",
                                        std::string("('').dump(print)"),
                                        std::string("getmetatable('').__index.gsub('a', '.', 'b')")}) {
        EXPECT_EQ(RunQuery(statement.c_str(), grey.image).status, -1) << statement;
    }
    EXPECT_FALSE(std::ifstream(marker).good());
    // find stays, as a plain search: a pattern character is just a character
    EXPECT_EQ(RunQuery("string.find('a.c', '.'), ('x%d'):find('%d')", grey.image).result, "2, 2, 3");
}

// Long sequences stop after the hundredth item with ", ...}". Output is capped at kMaxBytes plus
// the three-byte "...". A table repeating a 200000-key table 100 times must still be formatted
// within 3 s.
TEST(Query, LargeValuesShowAPartQuickly)
{
    OwnedImage grey(GreyRamp());
    const Outcome sequence = RunQuery("(function() local t = {} for i = 1, 150 do t[i] = i end t.x = 1 return t end)()",
                                      grey.image);
    EXPECT_EQ(sequence.result.substr(0, 10), "{1, 2, 3, ");
    EXPECT_NE(sequence.result.find(", 100, ...}"), std::string::npos) << sequence.result;
    EXPECT_EQ(sequence.result.find("101"), std::string::npos);

    const auto start = std::chrono::steady_clock::now();
    const Outcome wide = RunQuery("(function() local t, k = {}, {} for i = 1, 200000 do k['k' .. i] = i end "
                                  "for i = 1, 100 do t[i] = k end return t end)()",
                                  grey.image);
    EXPECT_EQ(wide.status, 0) << wide.error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_LE(wide.result.size(), QueryValueText::kMaxBytes + 3);

    // one 1.2 MB text shown three times: cut after a whole character
    const Outcome text = RunQuery("(function() local s = ('\\u{e9}'):rep(600000) return s, s, s end)()", grey.image);
    EXPECT_EQ(text.status, 0) << text.error;
    ASSERT_GT(text.result.size(), 4u);
    EXPECT_LE(text.result.size(), QueryValueText::kMaxBytes + 3);
    // Each é is the two bytes C3 A9, so a cut that respects characters ends on a whole C3 A9
    // before the dots, never on a lone C3.
    EXPECT_EQ(text.result.substr(text.result.size() - 5), "\xc3\xa9...");
}

// Globals set by one Excute are gone in the next: kept reads nil and the deleted mean works again.
// The result 0.0 shows that mean returns a float even for a single pixel.
TEST(Query, EachStatementStartsAFreshState)
{
    OwnedImage grey(GreyRamp());
    CCvql query;
    ASSERT_NE(query.Load(kScript), 0);
    EXPECT_EQ(query.Excute("kept = 5 mean = nil", grey.image, nullptr), 0);
    EXPECT_EQ(query.Excute("kept, mean(0, 0, 1, 1)", grey.image, nullptr), 0) << query.GetErrorText();
    EXPECT_EQ(query.GetResult(), "nil, 0.0");
}

// Each statement gets a 100 ms budget. The cases cover plain and nested loops, loops in error
// handlers and finalizers, runaway memory from tables, strings and concatenation, deep recursion,
// and table functions driven by huge lengths. All must end well inside 3 s.
TEST(Query, EndlessAndGreedyStatementsEndWithinTheBudget)
{
    OwnedImage grey(GreyRamp());
    const char* cases[] = {
        "while true do end",
        "while true do pcall(function() while true do end end) end",
        "xpcall(function() while true do end end, function() while true do end end) while true do end",
        "setmetatable({}, {__gc = function() while true do end end})",
        "local mt = {} setmetatable({}, mt) mt.__gc = function() while true do end end collectgarbage()",
        "local t = {} for i = 1, math.maxinteger do t[i] = i end",
        "string.rep('x', 1 << 40)",
        "string.rep('x', 1 << 30)",
        "local s = 'x' while true do s = s .. s end",
        "local function f() return f() + 1 end f()",
        "table.move({}, 1, 1 << 40, 1)",
        "table.move({}, math.mininteger, -1, 1)",
        "table.remove(setmetatable({}, {__len = function() return 1 << 40 end}), 1)",
        "table.insert(setmetatable({}, {__len = function() return 1 << 40 end}), 1, 0)",
    };
    for (const char* statement : cases) {
        const auto start = std::chrono::steady_clock::now();
        const Outcome out = RunQuery(statement, grey.image, std::chrono::milliseconds(100));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(3)) << statement;  // the default budget would be 5 s
        if (std::string(statement).find("mt.__gc") == std::string::npos) {
            EXPECT_EQ(out.status, -1) << statement;  // a __gc set afterwards makes no finalizer
        }
    }
    // A plain timeout reports exactly the sandbox's timeout text as its error.
    EXPECT_EQ(RunQuery("while true do end", grey.image, std::chrono::milliseconds(50)).error, QuerySandbox::kTimeoutText);
}

// Colour images store bytes as B, G, R, but pixel returns them as R, G, B. gray(2, 1) = 75 is
// consistent with 0.299 R + 0.587 G + 0.114 B rounded (59.8 + 11.74 + 3.42). A binary pixel stored
// as 1 reads 1 through pixel and 255 through gray.
TEST(Query, PixelsReadInsideTheImageAndNilOutside)
{
    OwnedImage grey(GreyRamp());
    OwnedImage colour(zkCreateImage(RIT_RGB, 3, 2));
    std::uint8_t* p = zkiGetData(colour.image) + zkiGetWidthStep(colour.image) + 2 * 3;  // (2, 1)
    p[0] = 30, p[1] = 20, p[2] = 200;                                                 // B, G, R
    OwnedImage rgba(zkCreateImage(RIT_RGBA, 2, 2));
    // Byte 3 is the fourth channel of pixel (0, 0), which is expected as the last value of
    // pixel(0, 0).
    zkiGetData(rgba.image)[3] = 7;
    OwnedImage binary(zkCreateImage(RIT_BIN, 4, 4));
    zkiGetData(binary.image)[1] = 1;
    struct Case { ZkImage image; const char* statement; const char* result; };
    const Case cases[] = {
        {grey.image, "image.pixel(5, 3), image:pixel(2, 1), gray(0, 0)", "35, 12, 0"},
        {grey.image, "image.pixel(-1, 0), image.pixel(6, 0), image.pixel(0, 4), image.pixel(1.5, 0)", "nil, nil, nil, nil"},
        {grey.image, "image.pixel(math.maxinteger, math.mininteger), gray(99, 99)", "nil, nil"},
        {colour.image, "image.pixel(2, 1)", "200, 20, 30"},
        {colour.image, "gray(2, 1), gray(0, 0), image.type", "75, 0, 24"},
        {rgba.image, "image.pixel(0, 0)", "0, 0, 0, 7"},
        {binary.image, "image.pixel(1, 0), gray(1, 0), gray(0, 0), count(1, 255)", "1, 255, 0, 1"},
    };
    for (const Case& c : cases) {
        const Outcome out = RunQuery(c.statement, c.image);
        EXPECT_EQ(out.status, 0) << c.statement << ": " << out.error;
        EXPECT_EQ(out.result, c.result) << c.statement;
    }
}

// Every write path must fail, whether through a field, rawset or a metatable. getmetatable gives
// false rather than the real metatable, and the C image keeps its width of 6.
TEST(Query, TheImageIsReadOnly)
{
    OwnedImage grey(GreyRamp());
    for (const char* statement : {"image.width = 1", "image.pixel = nil", "image.extra = 1", "rawset(image, 'width', 1)",
                                  "setmetatable(image, {})", "getmetatable(image).__newindex = nil"}) {
        const Outcome out = RunQuery(statement, grey.image);
        EXPECT_EQ(out.status, -1) << statement;
    }
    EXPECT_EQ(RunQuery("image.width = 1", grey.image).error, "query:1: image is read-only");
    EXPECT_EQ(RunQuery("getmetatable(image), image.width, image.nosuch", grey.image).result, "false, 6, nil");
    EXPECT_EQ(zkiGetWidth(grey.image), 6);
}

// Excute fails before any successful Load and after a failed one. Load returns 0 for a missing
// file, a null path or a syntax error, and a syntax error names the file and line. A null image
// gives "no image", while a null statement succeeds with an empty result.
TEST(Query, LoadAndExcuteRefuseWhatIsMissing)
{
    OwnedImage grey(GreyRamp());
    CCvql query;
    EXPECT_EQ(query.Excute("1", grey.image, nullptr), -1);
    EXPECT_EQ(query.Load("/nonexistent/scri4m.esi"), 0);
    EXPECT_EQ(query.Load(nullptr), 0);
    const std::string broken = testing::TempDir() + "broken.esi";
    std::ofstream(broken) << "function (\n";
    EXPECT_EQ(query.Load(broken.c_str()), 0);
    EXPECT_NE(query.GetErrorText().find("broken.esi:1:"), std::string::npos) << query.GetErrorText();
    EXPECT_EQ(query.Excute("1", grey.image, nullptr), -1);
    ASSERT_NE(query.Load(kScript), 0);
    EXPECT_EQ(query.Excute("1", nullptr, nullptr), -1);
    EXPECT_EQ(query.GetErrorText(), "no image");
    EXPECT_EQ(query.Excute(nullptr, grey.image, nullptr), 0);
    EXPECT_EQ(query.GetResult(), "");
}
