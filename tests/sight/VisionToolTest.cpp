// The vision-tool classes over every kind: factory, settings table, body stream, clone and honest failure.
#include "CAreaCal.h"
#include "CBarcodeScanner.h"
#include "CDiskHelper.h"
#include "CMatchCal.h"
#include "ElementFactory.h"
#include "VisionToolKindTable.h"
#include "ZkParamInfo.h"
#include "ZkReadings.h"
#include "ZkStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>
#include <memory>

namespace {

std::unique_ptr<CCaliber> Make(int kind)
{
    QString prefix;
    return std::unique_ptr<CCaliber>(CreateVisionTool(kind, prefix));
}

int ParamIndex(const CUCObj& tool, const std::string& key)
{
    for (int i = 0; i < tool.GetParamCount(); ++i) {
        ZkParamInfo info;
        if (tool.GetParamInfo(i, &info) && info.key == key)
            return i;
    }
    return -1;
}

ZkParamInfo Param(const CUCObj& tool, int index)
{
    ZkParamInfo info;
    tool.GetParamInfo(index, &info);
    return info;
}

}  // namespace

TEST(VisionToolFactory, EveryTableKindHasItsClassAndPrefix)
{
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
        const bool match = kind >= 614 && kind <= 622;
        EXPECT_EQ(dynamic_cast<CMatchCal*>(tool.get()) != nullptr, match);
        EXPECT_EQ(dynamic_cast<CAreaCal*>(tool.get()) != nullptr, !match && kind != 1128);
    }
}

TEST(VisionToolFactory, OtherKindsGiveNothing)
{
    for (int kind : {0, -1, -4095, 1805, 1852, 2306, 623, 357}) {
        QString prefix = "x";
        EXPECT_EQ(CreateVisionTool(kind, prefix), nullptr) << kind;
        EXPECT_EQ(prefix, "unknown");
        EXPECT_EQ(CreateSpareElement(kind), nullptr);
    }
}

namespace {

std::vector<std::pair<std::string, int>> ReadingList(const ZkReadings* r)
{
    std::vector<std::pair<std::string, int>> list;
    for (int k = 0; k < zrdGetCount(r); ++k)
        list.emplace_back(zrdGetTag(r, k), zrdGetType(r, k));
    return list;
}

}  // namespace

TEST(VisionTool, EveryKindKeepsItsReadingListThroughFailures)
{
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
        EXPECT_EQ(tool->Inspect(&error), 0) << "no shot";
        EXPECT_EQ(error, kind == 1128 ? -6 : -1);
        EXPECT_EQ(tool->GetResult()->Number("error"), error);
        EXPECT_EQ(tool->GetResult()->Number("pass", -1), 0);
        EXPECT_EQ(ReadingList(tool->GetResult()), list);

        ZkImage image = zkCreateImage(RIT_RGB, 640, 480);
        tool->Shot(image);
        tool->Inspect(&error);
        EXPECT_EQ(ReadingList(tool->GetResult()), list) << "same list after a run on a blank frame";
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
        const int row = tool->GetParamCount() - 1;
        const ZkParamInfo info = Param(*tool, row);
        tool->SetParamValue(row, info.maximum, "/dev/ttyUSB3");
        ZkMemoryStream stream;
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
        EXPECT_EQ(clone->GetSubclassType(), kind);
        EXPECT_EQ(clone->GetName(), "src");
        EXPECT_EQ(clone->GetCurRect(), tool->GetCurRect());
        const ZkParamInfo before = Param(*tool, 0);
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
    EXPECT_TRUE(zkgIsSubRect(area, frame));
    EXPECT_EQ(tool->GetCurRect(), area);

    tool->Move(10, 20);
    EXPECT_EQ(match->GetArea()->GetCurRect().left, area.left + 10);
    EXPECT_EQ(match->GetClientRect().top, frame.top + 20);

    const __zk_rect moved = tool->GetCurRect();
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
    for (const char* path : {"/etc/passwd", "/dev/../etc/passwd", "relative", "", "/dev/"}) {
        tool->SetParamValue(port, 0, path);
        EXPECT_FALSE(scanner->Open(-1)) << path;
        EXPECT_FALSE(scanner->IsOpen());
    }
    tool->SetParamValue(port, 0, "/dev/null");
    EXPECT_TRUE(scanner->Open(-1));
    std::unique_ptr<CUCObj> clone(tool->Clone(nullptr));
    EXPECT_FALSE(dynamic_cast<CBarcodeScanner*>(clone.get())->IsOpen());
    tool->Destroy(0);
    EXPECT_FALSE(scanner->IsOpen());
}
