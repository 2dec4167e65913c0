// The thumbnail strip: slot layout, paging, files from the tmp folder and picks.
#include "../app/TestFolder.h"
#include "../sight/SightTestSupport.h"

#include "AppLog.h"
#include "CNaviImage.h"
#include "ObjectEvents.h"
#include "SightImageRecord.h"
#include "TempFiles.h"
#include "ZkImageFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Point packs x into the low 16 bits and y into the next 16, so (3, 5) becomes 3 + (5 << 16) =
// 327683. Negative coordinates are masked to 16 bits.
std::intptr_t Point(int x, int y) { return static_cast<std::intptr_t>((x & 0xFFFF) | ((y & 0xFFFF) << 16)); }

class ThumbStripTest : public ::testing::Test {
protected:
    // The page arrow bitmaps are copied from the source tree into the folder's resource directory.
    // Main-window messages are routed to the recorder so that picks can be counted.
    void SetUp() override
    {
        QDir().mkpath(m_folder.Path(QStringLiteral("resource")));
        for (const char* name : {"thumb_page_left.bmp", "thumb_page_right.bmp"})
            QFile::copy(QStringLiteral(QUEL_SOURCE_DIR "/res/zol/resource/") + QLatin1String(name),
                        m_folder.Path(QStringLiteral("resource/") + QLatin1String(name)));
        SetMainWindowReceiver(&m_mainWindow);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture, so it is detached before the fixture goes away.
        SetMainWindowReceiver(nullptr);
        m_strip.Destroy();
    }
    void Open(int width, int height)
    {
        m_strip.Create(nullptr, nullptr, "strip", width, height, {0, 0, width, height});
        m_strip.SetSightFormat(RIT_RGBA, width, height);
        m_strip.SetDisplaySize(width, height, 0);
        m_strip.LayoutSlots();
    }
    // A thumbnail of a sight with its side file naming the full image (none when `path` is empty).
    void WriteThumbnail(const QString& sight, int tick, const QString& path) const
    {
        // Each thumbnail is an 8x6 RGB bitmap at the temp path for the sight and tick. Its side
        // file holds the full image path followed by one zero byte.
        ZkImage image = zkCreateImage(RIT_RGB, 8, 6);
        const QString thumb = FormatTempImagePath(sight, static_cast<std::uint32_t>(tick));
        zkSaveImage(image, thumb.toUtf8().constData(), "bmp");
        zkDestroyImage(image);
        if (path.isEmpty())
            return;
        QFile side(ThumbnailSideFile(thumb));
        ASSERT_TRUE(side.open(QIODevice::WriteOnly));
        side.write(path.toUtf8() + QByteArray(1, '\0'));
    }

    TestFolder m_folder;
    MessageRecorder m_mainWindow;
    CNaviImage m_strip;
};

}  // namespace

// The slots are centred in the display. At 600x100, four slots of 125x94 stand 130 apart: the row
// is 4*125 + 3*5 = 515 wide, the left margin is (600 - 515) / 2 = 42, and the top is (100 - 94) /
// 2 = 3. At 1000x200, five slots of 162x122 stand 167 apart, giving a left margin of 85 and a top
// of 39.
TEST_F(ThumbStripTest, SlotsFollowTheDisplaySize)
{
    struct Case {
        int width, height;
        int slotHeight, slotWidth;
        std::vector<int> lefts;
        int top;
    };
    const Case cases[] = {
        {600, 100, 94, 125, {42, 172, 302, 432}, 3},
        {1000, 200, 122, 162, {85, 252, 419, 586, 753}, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Open(c.width, c.height);
        ASSERT_EQ(m_strip.Slots().size(), c.lefts.size());
        for (std::size_t i = 0; i < c.lefts.size(); ++i) {
            const __ni_navi_node_& slot = m_strip.Slots()[i];
            EXPECT_EQ(slot.left, c.lefts[i]);
            EXPECT_EQ(slot.top, c.top);
            EXPECT_EQ(slot.right - slot.left, c.slotWidth);
            EXPECT_EQ(slot.bottom - slot.top, c.slotHeight);
        }
        // The strip is destroyed so the next case's Open starts from scratch.
        m_strip.Destroy();
    }
}

// Twelve files at five per page make three pages of 5, 5 and 2. Loading with true opens the last
// page (index 2), so only back is active and only slots 0 and 1 hold images.
TEST_F(ThumbStripTest, LoadFolderSortsByTickSkipsMissingSideFilesAndOtherSightsAndPages)
{
    for (int tick = 12; tick >= 1; --tick)  // written newest first: the strip sorts by tick
        WriteThumbnail(QStringLiteral("s1"), tick, QStringLiteral("/images/%1.bmp").arg(tick));
    // The tick-50 thumbnail has no side file, and "s1_a" is a different sight even though its name
    // starts with "s1", so neither is counted.
    WriteThumbnail(QStringLiteral("s1"), 50, QString());              // no side file
    WriteThumbnail(QStringLiteral("s1_a"), 60, QStringLiteral("/x.bmp"));  // another sight's
    Open(1000, 200);
    m_strip.LoadFolder(QStringLiteral("s1"), true);
    ASSERT_EQ(m_strip.Files().size(), 12u);
    EXPECT_EQ(m_strip.Files().front().path, QStringLiteral("/images/1.bmp"));
    EXPECT_EQ(m_strip.Files().back().path, QStringLiteral("/images/12.bmp"));
    EXPECT_EQ(m_strip.PageCount(), 3);
    EXPECT_EQ(m_strip.CurrentPage(), 2);
    EXPECT_TRUE(m_strip.IsBackActive());
    EXPECT_FALSE(m_strip.IsForwardActive());
    EXPECT_TRUE(m_strip.Slots()[1].image);
    EXPECT_FALSE(m_strip.Slots()[2].image) << "files 11 and 12 on the last page";

    // the back arrow turns one page back on a press
    const __zk_rect left = m_strip.LeftArrowRect();
    // A press two pixels inside the back arrow, at its vertical middle, is handled (returns 1). It
    // turns to page 1, which makes forward active.
    EXPECT_EQ(m_strip.EventProc(nullptr, ZOE_LEFT_PRESS, 0, Point(left.left + 2, (left.top + left.bottom) / 2)), 1);
    EXPECT_EQ(m_strip.CurrentPage(), 1);
    EXPECT_TRUE(m_strip.IsForwardActive());

    // The strip is loaded for s1, so a file for s2 is not added.
    m_strip.AddFile(QStringLiteral("s2"), nullptr, QStringLiteral("/y.bmp"), 99, true);
    EXPECT_EQ(m_strip.Files().size(), 12u) << "another sight's file is ignored";
}

TEST_F(ThumbStripTest, PicksPostTheFileOfTheSlotAndOnlyFromFilledSlots)
{
    Open(600, 100);
    // The folder is empty here, so the strip starts with no files. AddFile then writes the side
    // file next to the tick-7 thumbnail written just before.
    m_strip.LoadFolder(QStringLiteral("s1"), false);
    WriteThumbnail(QStringLiteral("s1"), 7, QString());
    m_strip.AddFile(QStringLiteral("s1"), nullptr, QStringLiteral("/full/7.bmp"), 7, true);
    ASSERT_EQ(m_strip.LastFilledSlot(), 0);
    QFile side(ThumbnailSideFile(FormatTempImagePath(QStringLiteral("s1"), 7)));
    ASSERT_TRUE(side.open(QIODevice::ReadOnly));
    // Twelve bytes are expected: the eleven characters of "/full/7.bmp" and the trailing zero.
    EXPECT_EQ(side.readAll(), QByteArray("/full/7.bmp", 12)) << "the path and its zero byte";

    const __ni_navi_node_ first = m_strip.Slots()[0], second = m_strip.Slots()[1];
    // A press on a slot returns 0 and picks nothing; the pick happens on release. A release over
    // empty slot 1 returns 0, while a release over filled slot 0 returns 1, selects that slot and
    // posts one MsgThumbnailPicked.
    EXPECT_EQ(m_strip.EventProc(nullptr, ZOE_LEFT_PRESS, 0, Point(first.left + 5, first.top + 5)), 0)
        << "a press on a slot goes to the canvas";
    EXPECT_EQ(m_strip.EventProc(nullptr, ZOE_LEFT_RELEASE, 0, Point(second.left + 5, second.top + 5)), 0)
        << "an empty slot picks nothing";
    EXPECT_EQ(m_strip.EventProc(nullptr, ZOE_LEFT_RELEASE, 0, Point(first.left + 5, first.top + 5)), 1);
    EXPECT_EQ(m_strip.SelectedSlot(), 0);
    ASSERT_EQ(m_mainWindow.Count(MsgThumbnailPicked), 1);
}

// Before Open there are no slots. AddFile still stores the file but reports no pages, and the
// later Open lays out one page with the file in slot 0.
TEST_F(ThumbStripTest, WithoutSlotsFilesAreKeptAndALaterLayoutShowsThem)
{
    m_strip.LoadFolder(QStringLiteral("s1"), false);
    WriteThumbnail(QStringLiteral("s1"), 3, QString());
    m_strip.AddFile(QStringLiteral("s1"), nullptr, QStringLiteral("/a.bmp"), 3, true);
    EXPECT_EQ(m_strip.Files().size(), 1u);
    EXPECT_EQ(m_strip.PageCount(), 0);
    Open(600, 100);
    EXPECT_EQ(m_strip.PageCount(), 1);
    EXPECT_TRUE(m_strip.Slots()[0].image);
}
