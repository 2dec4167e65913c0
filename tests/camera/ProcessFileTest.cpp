// The inspection-process file: its items, the header check and sights without a frame.
#include "CDiskHelper.h"
#include "ProcessFile.h"
#include "SightSamples.h"
#include "TaggedDecoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Reads the whole written file back as raw bytes so DecodeTaggedItems can turn it into the list of
// tagged items compared below.
std::vector<std::uint8_t> FileBytes(const QString& path) { return ReadFileBytes(path.toStdString()); }

}  // namespace

TEST(ProcessFile, ItemsHeaderAndImport)
{
    QTemporaryDir dir;
    CSightView source;
    // Per the checks further down, this sample sight carries a 40x30 RGB frame, four tools, eight
    // marks and no measures.
    FillSampleSight(source, 1, RIT_RGB, 40, 30, 1, 6);
    const QString path = dir.filePath("p.tlmr");
    ASSERT_TRUE(WriteProcessFile(path, source));
    const std::vector<std::string> items = DecodeTaggedItems(FileBytes(path));
    // The file must begin with the tag header and the three identifying strings, then object 609
    // holding two doubles, before object 911 opens.
    const std::vector<std::string> head = {"header QMTAGS 1", "S inspect process", "S brisvale", "S 0003.0002",
                                           "O 609", "D 0.025", "D 0.015", "O 911"};
    ASSERT_GT(items.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + long(head.size())), head);
    // The items right after object 911 closes are the width, the height, the frame item and then
    // the tool count, in that order.
    auto at = std::find(items.begin(), items.end(), "E 911");
    ASSERT_NE(at, items.end());
    EXPECT_EQ(std::vector<std::string>(at + 1, at + 5), (std::vector<std::string>{"I 40", "I 30", "M 24 40x30", "I 4"}))
        << "width, height, frame, then the tools";
    // The item "I 8" appears exactly once, because the mark count is written a single time after
    // the tools.
    EXPECT_EQ(std::count(items.begin(), items.end(), "I 8"), 1) << "the marks follow the tools";
    EXPECT_EQ(items.back(), "E 609");

    CSightView target;
    // The target gets a frame of its own before reading; the read brings in the tools and marks
    // and leaves the measure list empty.
    FeedSampleFrame(target, RIT_RGB, 40, 30, 9);
    ASSERT_TRUE(ReadProcessFile(path, target));
    EXPECT_EQ(target.GetToolList().size(), 4u);
    EXPECT_EQ(target.GetMarkList().size(), 8u);
    EXPECT_TRUE(target.GetMeasureList().empty());

    // a wrong version string, a foreign file and a sight without a frame
    ZkStream* s = CDiskHelper::CreateFileA(dir.filePath("v.tlmr").toUtf8().constData(), 0, 1, nullptr);
    // The written version string differs from the one the writer uses only in its last digit, so
    // the refusal comes from the version check alone.
    for (const char* text : {"inspect process", "brisvale", "0003.0003"})
        CDiskHelper::Write(s, text);
    source.SaveTemplate(s);
    ASSERT_TRUE(CDiskHelper::CloseFile(s));
    CSightView other;
    FeedSampleFrame(other, RIT_RGB, 40, 30, 9);
    // Neither this file nor the missing one below can be read, and neither failed read leaves
    // tools in the view.
    EXPECT_FALSE(ReadProcessFile(dir.filePath("v.tlmr"), other));
    EXPECT_FALSE(ReadProcessFile(dir.filePath("missing.tlmr"), other));
    EXPECT_TRUE(other.GetToolList().empty());
    CSightView empty;
    // A view without a frame cannot be written, and the failed write leaves no file at the path.
    EXPECT_FALSE(WriteProcessFile(dir.filePath("e.tlmr"), empty));
    EXPECT_FALSE(QFile::exists(dir.filePath("e.tlmr")));
}
