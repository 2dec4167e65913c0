// The vision-tool classes over every kind: factory, settings table, body stream, clone and honest failure.
#include "CAreaCal.h"
#include "CBarcodeScanner.h"
#include "CDiskHelper.h"
#include "CMatchCal.h"
#include "ElementFactory.h"
#include "VisionToolKindTable.h"
#include "ZkParamInfo.h"
#include "ZkReadings.h"
#include "ToolScenes.h"
#include "ZkStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>
#include <memory>

namespace {

// Takes ownership of the factory's raw pointer so each test deletes its tool, and throws the name
// prefix away.
std::unique_ptr<CCaliber> Make(int kind)
{
    QString prefix;
    return std::unique_ptr<CCaliber>(CreateVisionTool(kind, prefix));
}

// Finds a settings row by its key with a linear search. A row whose GetParamInfo fails is skipped,
// and -1 means no row has that key.
int ParamIndex(const CUCObj& tool, const std::string& key)
{
    for (int i = 0; i < tool.GetParamCount(); ++i) {
        ZkParamInfo info;
        if (tool.GetParamInfo(i, &info) && info.key == key)
            return i;
    }
    return -1;
}

// Ignores whether GetParamInfo succeeded, so a bad index gives back a default-built ZkParamInfo
// rather than failing.
ZkParamInfo Param(const CUCObj& tool, int index)
{
    ZkParamInfo info;
    tool.GetParamInfo(index, &info);
    return info;
}

}  // namespace

TEST(VisionToolFactory, EveryTableKindHasItsClassAndPrefix)
{
    // There is one prefix per kind. The size check below ties this map to the table, so every
    // table row is tested and no kind is left out.
    const std::map<int, const char*> prefixes = {
        {1126, "bc"},   {1127, "bc2d"}, {1128, "bcs"},  {1894, "ecol"}, {1382, "edst"}, {614, "dual"},
        {615, "pfnd"},  {616, "ploc"},  {617, "md"},    {870, "eocr"},  {358, "blob"},  {359, "cb"},
        {360, "cdef"},  {1385, "cpp"},  {1387, "cird"}, {1386, "lind"}, {618, "smat"},  {619, "fmat"},
        {1388, "ps"},   {1389, "sc"},   {620, "plex1"}, {621, "efpl"},  {622, "tm"},
    };
    ASSERT_EQ(static_cast<int>(prefixes.size()), GetVisionToolCount());
    for (int i = 0; i < GetVisionToolCount(); ++i) {
        const int kind = VisionToolKindTable[i].kind;
        SCOPED_TRACE(kind);
        QString prefix;
        std::unique_ptr<CCaliber> tool(CreateVisionTool(kind, prefix));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetSubclassType(), kind);
        EXPECT_EQ(prefix, QString(prefixes.at(kind)));
        EXPECT_FALSE(tool->IsCreated());
        EXPECT_GT(tool->GetParamCount(), 0);
        // Kinds 614 to 622 are match tools. Every other kind except 1128 (the scanner) is an area
        // tool, and 1128 is neither.
        const bool match = kind >= 614 && kind <= 622;
        EXPECT_EQ(dynamic_cast<CMatchCal*>(tool.get()) != nullptr, match);
        EXPECT_EQ(dynamic_cast<CAreaCal*>(tool.get()) != nullptr, !match && kind != 1128);
    }
}

TEST(VisionToolFactory, OtherKindsGiveNothing)
{
    // Kinds close to the valid ones, 357 and 623, fail just as zero and negative kinds do. The
    // prefix starts as "x" to prove the factory overwrites it even when it fails.
    for (int kind : {0, -1, -4095, 1805, 1852, 2306, 623, 357}) {
        QString prefix = "x";
        EXPECT_EQ(CreateVisionTool(kind, prefix), nullptr) << kind;
        EXPECT_EQ(prefix, "unknown");
        EXPECT_EQ(CreateSpareElement(kind), nullptr);
    }
}

TEST(VisionTool, EveryKindKeepsItsReadingListThroughFailures)
{
    // Reading tags must not clash with these table column names, and each must start with a letter
    // or an underscore.
    const std::set<std::string> tableFields = {"left", "top", "right", "bottom", "angle", "image", "move", "inspect"};
    for (int i = 0; i < GetVisionToolCount(); ++i) {
        const int kind = VisionToolKindTable[i].kind;
        SCOPED_TRACE(kind);
        auto tool = Make(kind);
        tool->Create(nullptr, "t", -1, -1);
        const auto list = ReadingList(tool->GetResult());
        ASSERT_GE(list.size(), 3u);
        EXPECT_EQ(list[0], (std::pair<std::string, int>{"pass", ZRD_INT}));
        EXPECT_EQ(list[1], (std::pair<std::string, int>{"error", ZRD_INT}));
        for (const auto& [tag, type] : list) {
            EXPECT_EQ(tableFields.count(tag), 0u) << tag;
            EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(tag[0])) || tag[0] == '_') << tag;
        }

        int error = 0;
        // With no image shot, Inspect returns 0 and reports error -1, or -6 for the scanner. The
        // result holds the same error, and pass is 0 rather than the missing-value default of -1.
        EXPECT_EQ(tool->Inspect(&error), 0) << "no shot";
        EXPECT_EQ(error, kind == 1128 ? -6 : -1);
        EXPECT_EQ(tool->GetResult()->Number("error"), error);
        EXPECT_EQ(tool->GetResult()->Number("pass", -1), 0);
        // The reading list keeps its tags and types through every failure, so a consumer can rely
        // on the same columns whatever happened.
        EXPECT_EQ(ReadingList(tool->GetResult()), list);

        ZkImage image = zkCreateImage(RIT_RGB, 640, 480);
        tool->Shot(image);
        tool->Inspect(&error);
        EXPECT_EQ(ReadingList(tool->GetResult()), list) << "same list after a run on a blank frame";
        // Moving 700 to the right on a frame 640 pixels wide puts the tool outside the image. Area
        // tools report -2 for this, while match tools and the scanner are not checked for it.
        tool->Move(700, 0);
        tool->Shot(image);
        EXPECT_EQ(tool->Inspect(&error), 0);
        if (kind != 1128 && (kind < 614 || kind > 622)) {
            EXPECT_EQ(error, -2) << "an area tool off the image";
        }
        EXPECT_EQ(ReadingList(tool->GetResult()), list);
        tool->Destroy(0);
        zkDestroyImage(image);
    }
}

TEST(VisionTool, SettingsAreClampedToTheirRows)
{
    auto blob = Make(358);
    const int threshold = ParamIndex(*blob, "threshold");
    const int polarity = ParamIndex(*blob, "polarity");
    ASSERT_GE(threshold, 0);
    ASSERT_GE(polarity, 0);
    struct Case {
        int index;
        double value;
        double stored;
    };
    // Threshold is clamped to 0..255 and rounded, so 99.6 is stored as 100 and NaN as 0. Polarity
    // is clamped to 0..1. Clamping still returns true; only an index outside the rows returns
    // false.
    const Case cases[] = {{threshold, 300, 255}, {threshold, -4, 0}, {threshold, 99.6, 100},
                          {threshold, std::nan(""), 0}, {polarity, 7, 1}, {polarity, -1, 0}};
    for (const Case& c : cases) {
        EXPECT_TRUE(blob->SetParamValue(c.index, c.value, ""));
        EXPECT_DOUBLE_EQ(Param(*blob, c.index).value, c.stored) << c.value;
    }
    EXPECT_FALSE(blob->SetParamValue(blob->GetParamCount(), 1, ""));
    EXPECT_FALSE(blob->SetParamValue(-1, 1, ""));
}

TEST(VisionTool, BodyRoundTripKeepsGeometryAndSettings)
{
    for (int kind : {358, 616, 1128, 1387}) {
        SCOPED_TRACE(kind);
        auto tool = Make(kind);
        tool->Create(nullptr, "orig", -1, -1);
        tool->Move(40, 30);
        // The last row is set to its maximum together with a text, so the round trip below checks
        // both the number and the string.
        const int row = tool->GetParamCount() - 1;
        const ZkParamInfo info = Param(*tool, row);
        tool->SetParamValue(row, info.maximum, "/dev/ttyUSB3");
        ZkMemoryStream stream;
        // Serialize writes when its second argument is 0 and reads when it is 1. The written
        // object starts with a tag, which PICK_OBJ_TAG reads off before the body, and that tag
        // equals the kind.
        ASSERT_NE(tool->Serialize(&stream, 0), 0);

        auto copy = Make(kind);
        unsigned tag = 0;
        ASSERT_NE(CDiskHelper::PICK_OBJ_TAG(&stream, &tag), 0);
        EXPECT_EQ(tag, static_cast<unsigned>(kind));
        ASSERT_NE(copy->Serialize(&stream, 1), 0);
        EXPECT_EQ(copy->GetName(), "orig");
        EXPECT_EQ(copy->GetCurRect(), tool->GetCurRect());
        EXPECT_EQ(Param(*copy, row).value, Param(*tool, row).value);
        EXPECT_EQ(Param(*copy, row).text, Param(*tool, row).text);
    }
}

TEST(VisionTool, TruncatedBodyFailsWithoutCrashing)
{
    auto tool = Make(616);
    tool->Create(nullptr, "p", -1, -1);
    ZkMemoryStream stream;
    ASSERT_NE(tool->Serialize(&stream, 0), 0);
    std::vector<std::uint8_t> bytes = stream.Bytes();
    // The body is cut at a third, at half and one byte short of its end; each partial read must
    // return 0.
    for (std::size_t cut : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
        ZkMemoryStream shortStream(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut));
        auto copy = Make(616);
        EXPECT_EQ(copy->Serialize(&shortStream, 1), 0) << cut;
    }
}

TEST(VisionTool, CloneIsIndependent)
{
    for (int kind : {1126, 616, 1128}) {
        SCOPED_TRACE(kind);
        auto tool = Make(kind);
        tool->Create(nullptr, "src", -1, -1);
        std::unique_ptr<CUCObj> clone(tool->Clone(nullptr));
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetParamCount(), tool->GetParamCount());
        EXPECT_EQ(ReadingList(clone->GetResult()), ReadingList(tool->GetResult()));
        EXPECT_EQ(clone->GetSubclassType(), kind);
        EXPECT_EQ(clone->GetName(), "src");
        EXPECT_EQ(clone->GetCurRect(), tool->GetCurRect());
        const ZkParamInfo before = Param(*tool, 0);
        // Row 0 of the clone is pushed to its maximum and the clone is moved. The original's
        // value, text and rect must stay as they were, so the clone shares no state with it.
        clone->SetParamValue(0, before.maximum, "changed");
        clone->Move(25, 25);
        EXPECT_EQ(Param(*tool, 0).value, before.value);
        EXPECT_EQ(Param(*tool, 0).text, before.text);
        EXPECT_NE(clone->GetCurRect(), tool->GetCurRect());
    }
}

TEST(MatchTool, SearchAreaMovesAlignsAndTurnsWithTheFrame)
{
    auto tool = Make(616);
    tool->Create(nullptr, "p", -1, -1);
    auto* match = dynamic_cast<CMatchCal*>(tool.get());
    ASSERT_NE(match, nullptr);
    const __zk_rect area = match->GetArea()->GetCurRect();
    const __zk_rect frame = match->GetClientRect();
    // After Create, the search area lies inside the client frame, and the tool reports the area as
    // its current rect.
    EXPECT_TRUE(zkgIsSubRect(area, frame));
    EXPECT_EQ(tool->GetCurRect(), area);

    tool->Move(10, 20);
    EXPECT_EQ(match->GetArea()->GetCurRect().left, area.left + 10);
    EXPECT_EQ(match->GetClientRect().top, frame.top + 20);

    const __zk_rect moved = tool->GetCurRect();
    // Offset and Unbias between BeginAlign and EndAlign shift the rect. A later empty Begin/End
    // pair brings back the rect from before the alignment, so alignments do not pile up, and the
    // area keeps the earlier move of 10.
    tool->BeginAlign();
    tool->Offset(5, 5, 0);
    tool->Unbias(100, 100, 30);
    tool->EndAlign(0);
    EXPECT_NE(tool->GetCurRect(), moved);
    tool->BeginAlign();
    tool->EndAlign(0);
    EXPECT_EQ(tool->GetCurRect(), moved);
    EXPECT_EQ(match->GetArea()->GetCurRect().left, area.left + 10);
}

TEST(ScannerTool, RefusesPortNamesOutsideDev)
{
    auto tool = Make(1128);
    auto* scanner = dynamic_cast<CBarcodeScanner*>(tool.get());
    ASSERT_NE(scanner, nullptr);
    const int port = ParamIndex(*tool, "port");
    // The port is refused when it is outside /dev, climbs out with "..", is relative, is empty or
    // is /dev itself; /dev/null is accepted.
    for (const char* path : {"/etc/passwd", "/dev/../etc/passwd", "relative", "", "/dev/"}) {
        tool->SetParamValue(port, 0, path);
        EXPECT_FALSE(scanner->Open(-1)) << path;
        EXPECT_FALSE(scanner->IsOpen());
    }
    tool->SetParamValue(port, 0, "/dev/null");
    EXPECT_TRUE(scanner->Open(-1));
    // A clone of an open scanner starts closed, and Destroy closes the original.
    std::unique_ptr<CUCObj> clone(tool->Clone(nullptr));
    EXPECT_FALSE(dynamic_cast<CBarcodeScanner*>(clone.get())->IsOpen());
    tool->Destroy(0);
    EXPECT_FALSE(scanner->IsOpen());
}

TEST(VisionTool, LearnedToolSavedReloadedAndClonedReadsTheSame)
{
    // A grey 640x480 frame with a textured part centred at (200,200) and a disc of radius 50 at
    // (470,330). MovePart makes a second frame in which the part is shifted.
    cv::Mat scene(480, 640, CV_8UC3, cv::Scalar::all(70));
    DrawTexturedPart(scene, {200, 200});
    cv::circle(scene, {470, 330}, 50, cv::Scalar(40, 60, 200), cv::FILLED, cv::LINE_AA);
    OwnedImage image(scene);
    OwnedImage moved(MovePart(scene, {200, 200}, 4.0, 6.5, -3.25));
    for (int kind : {614, 615, 616, 617, 618, 619, 620, 621, 622, 360, 1894}) {
        SCOPED_TRACE(kind);
        auto tool = Make(kind);
        tool->Create(nullptr, "l", -1, -1);
        // Kinds 360 and 1894 get a 140 box at (400,260), whose centre is the disc at (470,330).
        // The others get a 256 box at (72,72), whose centre is the part at (200,200).
        tool->SetClientRect(kind == 360 || kind == 1894 ? 400 : 72, kind == 360 || kind == 1894 ? 260 : 72,
                            kind == 360 || kind == 1894 ? 140 : 256, kind == 360 || kind == 1894 ? 140 : 256);
        if (kind == 360)
            tool->SetParamValue(ParamIndex(*tool, "threshold"), 85, "");  // the disc is a little lighter than the table
        EXPECT_FALSE(tool->IsLearned());
        ASSERT_EQ(tool->Learn(image.image, nullptr), 1);
        EXPECT_TRUE(tool->IsLearned());

        ZkMemoryStream stream;
        ASSERT_NE(tool->Serialize(&stream, 0), 0);
        auto loaded = Make(kind);
        ASSERT_NE(loaded->Serialize(&stream, 1), 0);
        EXPECT_TRUE(loaded->IsLearned());
        // The clone is taken before the original's model is cleared. If the model were shared, the
        // clone would lose it too.
        std::unique_ptr<CCaliber> clone(dynamic_cast<CCaliber*>(tool->Clone(nullptr)));
        tool->ClearLearned();
        EXPECT_TRUE(clone->IsLearned()) << "a clone keeps its own copy";

        std::vector<std::vector<double>> numbers;
        // The reloaded tool and the clone inspect the same moved frame. The numbers of every
        // reading are joined into one list each, and the two lists must match exactly.
        for (CCaliber* t : {loaded.get(), clone.get()}) {
            t->Shot(moved.image);
            t->Inspect(nullptr);
            std::vector<double> all;
            for (int k = 0; k < zrdGetCount(t->GetResult()); ++k) {
                const auto* r = t->GetResult()->At(k);
                all.insert(all.end(), r->numbers.begin(), r->numbers.end());
            }
            numbers.push_back(all);
        }
        EXPECT_EQ(numbers[0], numbers[1]);
        EXPECT_EQ(loaded->GetResult()->Number("error"), 0);
    }
}

TEST(VisionTool, ABodyWithoutAModelLoadsAsNotLearnedAndABadModelIsRefused)
{
    auto tool = Make(616);
    tool->Create(nullptr, "p", -1, -1);
    ZkMemoryStream plain;
    ASSERT_NE(tool->Serialize(&plain, 0), 0);
    // an older body: settings end the object, no model follows
    std::vector<std::uint8_t> bytes = plain.Bytes();
    auto copy = Make(616);
    ZkMemoryStream again(bytes);
    ASSERT_NE(copy->Serialize(&again, 1), 0);
    EXPECT_FALSE(copy->IsLearned());

    cv::Mat scene(300, 300, CV_8UC1, cv::Scalar::all(70));
    DrawTexturedPart(scene, {150, 150});
    OwnedImage image(scene);
    tool->SetClientRect(20, 20, 256, 256);
    ASSERT_EQ(tool->Learn(image.image, nullptr), 1);
    ZkMemoryStream learned;
    ASSERT_NE(tool->Serialize(&learned, 0), 0);
    std::vector<std::uint8_t> body = learned.Bytes();
    // the number count sits right after the model mark and the image count: make it absurd
    const std::uint8_t mark[] = {'I', 0x54, 0x4D, 0x44, 0x4C};
    const auto at = std::search(body.begin(), body.end(), std::begin(mark), std::end(mark));
    ASSERT_NE(at, body.end());
    // The count starts 11 bytes past the start of the mark: 5 for the mark, then 5 and 1 more. If
    // the mark sits at 100, the count sits at 111, and byte 114 is overwritten. Reading must then
    // fail and leave the tool not learned.
    const std::size_t count = std::size_t(at - body.begin()) + 5 + 5 + 1;
    body[count + 3] = 0x7F;
    ZkMemoryStream bad(body);
    auto refused = Make(616);
    EXPECT_EQ(refused->Serialize(&bad, 1), 0);
    EXPECT_FALSE(refused->IsLearned());
}
