// Offscreen tests of the sight's image commands: enable rules, blank frame, save and open through
// the file seam, and showing an image larger than the sight through the large-image dialog.
#include "CameraTestSupport.h"
#include "ProgramGlobalsReset.h"

#include "CChildFrame.h"
#include "CDlgCameraProperty.h"
#include "CDlgLargeImage.h"
#include "CDlgSelDirect.h"
#include "CFileShellTreeCtrl.h"
#include "CMainFrame.h"
#include "CQuelmarkApp.h"
#include "CSightView.h"
#include "ImageCommands.h"
#include "SeamDoubles.h"
#include "ZkImageOps.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The colour of the view's frame at (x, y) as 0xRRGGBB; -1 outside.
int ViewPixel(CChildFrame* sight, int x, int y)
{
    CSightView* view = sight->GetSightView();
    view->LockFrame(0);
    const ZkImage frame = view->GetCurFrame();
    int value = -1;
    if (frame && x < zkiGetWidth(frame) && y < zkiGetHeight(frame)) {
        const std::uint8_t* p = zkiGetData(frame) + y * zkiGetWidthStep(frame) + x * 3;
        value = p[2] << 16 | p[1] << 8 | p[0];
    }
    view->UnlockFrame(0);
    return value;
}

class ImageCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramGlobals();
        QDir(m_folder.Path()).mkpath(QStringLiteral("images"));
        WriteFilled(m_folder.Path(QStringLiteral("images/1.bmp")), RIT_RGB, 40, 30, 100);
        m_app = CQuelmarkApp::Instance();
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame());
        int device = 0;
        const QByteArray source = (QStringLiteral("path::") + m_folder.Path(QStringLiteral("images"))).toUtf8();
        ASSERT_TRUE(m_app->OpenCameraSight(QStringLiteral("Mockgrab"), 9999, &device, &m_sight, source.constData()));
    }
    void TearDown() override
    {
        m_app->CloseAllSights();
        m_frame.reset();
    }
    // Answers the next large-image dialog with a handling and rotation, or cancels it (-1).
    void AnswerLargeImage(int handling, int rotation)
    {
        QTimer::singleShot(0, [handling, rotation] {
            auto* dialog = qobject_cast<CDlgLargeImage*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (handling < 0) {
                dialog->reject();
                return;
            }
            dialog->Choose(handling, rotation);
            dialog->OnOK();
        });
    }

    ScopedSeamDoubles m_seams;
    ProgramFolder m_folder;
    CQuelmarkApp* m_app = nullptr;
    std::unique_ptr<CMainFrame> m_frame;
    CChildFrame* m_sight = nullptr;
};

TEST(ImageCommandTexts, NamesFiltersAndColours)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(DefaultSaveImageName(QStringLiteral("sight1"), when, QStringLiteral("png")),
              QStringLiteral("sight1202435789.png"));
    EXPECT_EQ(BlankFrameArgb(99), 0xFF000000u) << "past the named colours: black";
    EXPECT_EQ(BlankFrameArgb(-1), 0xFF000000u);
    EXPECT_TRUE(OpenImageFilter().endsWith(QStringLiteral("|*.tif;*.tiff|所有文件(*.*)|*.*||")));
    EXPECT_EQ(QtFilterFromWindows(SaveImageFilter()).split(QStringLiteral(";;"))[1],
              QStringLiteral("JPEG 文件(*.jpg *.jpeg *.jif *.jpe)"));
}

TEST_F(ImageCommandsTest, EnableRulesFollowTheRunMode)
{
    struct Row {
        int id;
        bool stopped, monitor, inspecting;
    };
    const Row rows[] = {
        {33278, true, true, false}, {33243, true, false, false}, {32839, true, false, false}};
    for (int mode : {0, 1, 2}) {
        if (mode) {
            ASSERT_NE(m_sight->StartCamera(mode), 0);
        }
        for (const Row& row : rows) {
            const bool expected = mode == 0 ? row.stopped : mode == 1 ? row.monitor : row.inspecting;
            EXPECT_EQ((m_sight->OnUpdateCmdUi(row.id) & 1) != 0, expected) << row.id << " in mode " << mode;
        }
        m_sight->StopCamera(true);
    }
    EXPECT_EQ(m_sight->OnUpdateCmdUi(32840) & 1, 1) << "the view holds a frame";
    EXPECT_EQ(m_sight->OnUpdateCmdUi(33278), 1 | 2);
    m_sight->OnCmdMsg(33278);
    EXPECT_EQ(m_sight->OnUpdateCmdUi(33278), 1 | 2 | 4);
}

TEST_F(ImageCommandsTest, BlankFrameSavedAndOpenedBack)
{
    m_folder.Write(QStringLiteral("plorin.ini"), "[APPEARANCE]\r\nblank_frame_color=99\r\n");
    ASSERT_TRUE(m_frame->ExecuteCommand(33243));
    EXPECT_EQ(ViewPixel(m_sight, 5, 5), 0x000000);

    const QString saved = m_folder.Path(QStringLiteral("saved.png"));
    m_seams.files.answers.push_back({saved, QString()});
    ASSERT_TRUE(m_frame->ExecuteCommand(32840));
    ASSERT_EQ(m_seams.files.asked.size(), 1u);
    EXPECT_EQ(m_seams.files.asked[0].kind, FileDialogKind::Save);
    EXPECT_TRUE(m_seams.files.asked[0].fileName.startsWith(QStringLiteral("sight1")));
    const ImageHolder back(zkLoadImage(saved.toUtf8().constData()));
    ASSERT_TRUE(back);
    EXPECT_EQ(zkiGetWidth(back.get()), 40);
    EXPECT_EQ(FirstByte(back.get()), 0);

    // a smaller image sits at the top left on white
    WriteFilled(m_folder.Path(QStringLiteral("small.bmp")), RIT_RGB, 10, 8, 60);
    m_seams.files.answers.push_back({m_folder.Path(QStringLiteral("small.bmp")), QString()});
    ASSERT_TRUE(m_frame->ExecuteCommand(32839));
    EXPECT_EQ(ViewPixel(m_sight, 9, 7), 0x3C3C3C);
    EXPECT_EQ(ViewPixel(m_sight, 10, 7), 0xFFFFFF);
    EXPECT_EQ(ViewPixel(m_sight, 39, 29), 0xFFFFFF);

    m_seams.files.answers.push_back({m_folder.Path(QStringLiteral("missing.bmp")), QString()});
    ASSERT_TRUE(m_frame->ExecuteCommand(32839));
    EXPECT_EQ(ViewPixel(m_sight, 9, 7), 0x3C3C3C) << "a file that cannot be read changes nothing";
}

TEST_F(ImageCommandsTest, LargerImagesAskHowAndWithoutAPathAreCropped)
{
    // 80 x 20: the left half grey 50, the right half grey 200
    const ImageHolder wide = MakeFilled(RIT_RGB, 80, 20, 50);
    for (int y = 0; y < 20; ++y)
        std::memset(zkiGetData(wide.get()) + y * zkiGetWidthStep(wide.get()) + 40 * 3, 200, 40 * 3);
    auto copy = [&] { return ImageHolder(zkCloneImage(wide.get())); };
    const QByteArray path = m_folder.Path(QStringLiteral("wide.bmp")).toUtf8();
    ASSERT_TRUE(zkSaveImage(wide.get(), path.constData()));

    m_sight->LoadImageToSight(copy().get(), nullptr);
    EXPECT_EQ(ViewPixel(m_sight, 39, 19), 0x323232) << "cropped without asking";
    EXPECT_EQ(ViewPixel(m_sight, 0, 20), 0xFFFFFF);

    AnswerLargeImage(1, 0);  // fit: 80 x 20 into 40 x 30 is half size
    m_sight->LoadImageToSight(copy().get(), path.constData());
    EXPECT_EQ(ViewPixel(m_sight, 5, 5), 0x323232);
    EXPECT_EQ(ViewPixel(m_sight, 35, 5), 0xC8C8C8);
    EXPECT_EQ(ViewPixel(m_sight, 5, 12), 0xFFFFFF);

    AnswerLargeImage(0, 2);  // a right turn: 20 x 80, the left half on top
    m_sight->LoadImageToSight(copy().get(), path.constData());
    EXPECT_EQ(ViewPixel(m_sight, 5, 5), 0x323232);
    EXPECT_EQ(ViewPixel(m_sight, 25, 5), 0xFFFFFF);
    AnswerLargeImage(0, 1);  // a left turn: the right half on top
    m_sight->LoadImageToSight(copy().get(), path.constData());
    EXPECT_EQ(ViewPixel(m_sight, 5, 5), 0xC8C8C8);

    AnswerLargeImage(-1, 0);
    m_sight->LoadImageToSight(copy().get(), path.constData());
    EXPECT_EQ(ViewPixel(m_sight, 5, 5), 0xC8C8C8) << "cancel shows nothing";

    AnswerLargeImage(2, 0);
    m_sight->LoadImageToSight(copy().get(), path.constData());
    ASSERT_EQ(m_app->GetSightCount(), 2) << "a new virtual sight";
    EXPECT_EQ(ViewPixel(m_app->GetSight(1), 79, 0), 0xC8C8C8);
    EXPECT_EQ(ViewPixel(m_sight, 5, 5), 0xC8C8C8);
}

}  // namespace

namespace {

// 33135 on an image-folder sight: the source button opens the chooser, and the chosen folder becomes
// the sight's source while stopped; running, the change is refused with a message.
TEST_F(ImageCommandsTest, CameraPropertiesPickANewImageSource)
{
    QDir(m_folder.Path()).mkpath(QStringLiteral("other"));
    WriteFilled(m_folder.Path(QStringLiteral("other/1.bmp")), RIT_RGB, 40, 30, 150);
    QFile::copy(QStringLiteral(QUEL_SOURCE_DIR "/res/zol/cameras/Mockgrab.param"),
                m_folder.Path(QStringLiteral("cameras/Mockgrab.param")));
    auto pick = [this](const QString& folder) {
        QTimer::singleShot(0, [this, folder] {
            auto* dialog = qobject_cast<CDlgCameraProperty*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            EXPECT_EQ(dialog->OptionButton()->text(), QStringLiteral("图像源"));
            EXPECT_FALSE(dialog->BalanceButton()->isEnabled());
            QTimer::singleShot(0, [this, folder] {
                if (auto* chooser = qobject_cast<CDlgSelDirect*>(QApplication::activeModalWidget())) {
                    chooser->Tree()->SelectPath(m_folder.Path(folder));
                    chooser->OnConfirm();
                }
            });
            dialog->OnOptionWindow();
        });
    };
    pick(QStringLiteral("other"));
    ASSERT_TRUE(m_frame->ExecuteCommand(33135));
    EXPECT_EQ(m_sight->GetSourceString(), QStringLiteral("path::") + m_folder.Path(QStringLiteral("other")));

    ASSERT_NE(m_sight->StartCamera(1), 0);
    const QString before = m_sight->GetSourceString();
    QDir(m_folder.Path()).mkpath(QStringLiteral("third"));
    pick(QStringLiteral("third"));
    ASSERT_TRUE(m_frame->ExecuteCommand(33135));
    EXPECT_EQ(m_sight->GetSourceString(), before);
    ASSERT_FALSE(m_seams.boxes.asked.empty());
    EXPECT_EQ(m_seams.boxes.asked.back().text, QStringLiteral("只能在视场相机停止运行状态，更改图像源"));
    m_sight->StopCamera(true);
}

}  // namespace
