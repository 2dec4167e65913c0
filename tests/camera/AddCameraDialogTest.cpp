// Offscreen tests of the add-camera dialog, its IP-camera and vendor dialogs, the folder chooser and
// the commands 57600 and 33276 through the main window's routing.
#include "CameraTestSupport.h"
#include "ProgramGlobalsReset.h"
#include "WaitForEvents.h"

#include "AddCameraSeam.h"
#include "CChildFrame.h"
#include "CDlgAddCam.h"
#include "CDlgCamVendor.h"
#include "CDlgIpCamOptions.h"
#include "CDlgSelDirect.h"
#include "CFileShellTreeCtrl.h"
#include "CMainFrame.h"
#include "CQuelmarkApp.h"
#include "SeamDoubles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class AddCameraDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramGlobals();
        QDir(m_folder.Path()).mkpath(QStringLiteral("images"));
        for (int i = 1; i <= 2; ++i)
            WriteFilled(m_folder.Path(QStringLiteral("images/%1.bmp").arg(i)), RIT_RGB, 16, 12, 50 * i);
        m_folder.Write(QStringLiteral("clip.avi"), "not decoded here");
    }

    ScopedSeamDoubles m_seams;
    ProgramFolder m_folder;
};

bool Accepted(const QDialog& dialog) { return dialog.result() == QDialog::Accepted; }

TEST_F(AddCameraDialogTest, VirtualKindsTakeAFolderOrAnExistingVideoFile)
{
    CDlgAddCam dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("添加相机"));
    dialog.SetCameraKind(1);
    ASSERT_EQ(dialog.Combo()->count(), 2);
    ASSERT_TRUE(dialog.Tree()->SelectPath(m_folder.Path(QStringLiteral("images"))));
    dialog.OnOK();
    EXPECT_TRUE(Accepted(dialog));
    EXPECT_EQ(dialog.Choice().kind, 1);
    EXPECT_EQ(dialog.m_module, QStringLiteral("Mockgrab"));
    EXPECT_EQ(dialog.m_source, m_folder.Path(QStringLiteral("images")));

    CDlgAddCam video(nullptr, true);
    EXPECT_EQ(video.windowTitle(), QStringLiteral("新建视场"));
    video.SetCameraKind(1);
    video.Combo()->setCurrentIndex(1);
    EXPECT_EQ(video.Tree()->FileFilter(), QStringList({"avi", "mp4", "mov"}));
    ASSERT_TRUE(video.Tree()->SelectPath(m_folder.Path(QStringLiteral("images"))));
    video.OnOK();
    EXPECT_FALSE(Accepted(video)) << "a folder is no video file";
    ASSERT_TRUE(video.Tree()->SelectPath(m_folder.Path(QStringLiteral("clip.avi"))));
    video.OnOK();
    EXPECT_TRUE(Accepted(video));
    EXPECT_EQ(video.m_module, QStringLiteral("Reelgrab"));
    EXPECT_EQ(video.m_source, m_folder.Path(QStringLiteral("clip.avi")));
}

TEST_F(AddCameraDialogTest, NetgrabRowsFollowTheRegisterAfterARemove)
{
    m_folder.Write(QStringLiteral("cameras/profile.cam"), "#\r\n7;Netgrab;IP;x;0;\r\n");
    {
        CDlgAddCam dialog;
        ASSERT_EQ(dialog.Combo()->count(), 1);
        EXPECT_EQ(dialog.List()->count(), 0);
        for (const char* name : {"a", "b", "c"})
            ASSERT_TRUE(dialog.AddIpCamera(QString::fromLatin1(name), QStringLiteral("rtsp://h/%1").arg(name)));
        dialog.List()->setCurrentRow(1);
        dialog.OnRemoveIpCamera();
        ASSERT_EQ(dialog.List()->count(), 2);
        dialog.List()->setCurrentRow(1);
        dialog.OnOK();
        EXPECT_TRUE(Accepted(dialog));
        EXPECT_EQ(dialog.m_module, QStringLiteral("Netgrab"));
        EXPECT_EQ(dialog.m_source, QStringLiteral("rtsp://h/c"));
        dialog.reject();
    }
    CDlgAddCam again;  // the register went back to its file although the last close was Cancel
    ASSERT_EQ(again.List()->count(), 2);
    EXPECT_EQ(again.List()->item(0)->text(), QStringLiteral("a"));
    EXPECT_EQ(again.List()->item(1)->text(), QStringLiteral("c"));
}

TEST_F(AddCameraDialogTest, PhysicalAndSmartKindsNeedAChosenLine)
{
    CDlgAddCam dialog;
    EXPECT_EQ(dialog.Combo()->count(), 0) << "no profile.cam";
    dialog.OnOK();
    EXPECT_FALSE(Accepted(dialog));
    dialog.SetCameraKind(2);
    EXPECT_FALSE(dialog.Combo()->isVisibleTo(&dialog));
    dialog.OnOK();
    EXPECT_FALSE(Accepted(dialog));

    dialog.SetCameraKind(0);
    dialog.RewriteModuleList({QStringLiteral("Gigegrab"), QStringLiteral("Netgrab")});
    ASSERT_EQ(dialog.Combo()->count(), 2);
    EXPECT_EQ(dialog.Combo()->itemText(1), QStringLiteral("网络IP摄像头"));
    dialog.RewriteModuleList({});
    EXPECT_EQ(dialog.Combo()->count(), 0);
}

TEST_F(AddCameraDialogTest, IpCameraOptionsStayOpenAndSayWhy)
{
    CDlgIpCamOptions options;
    options.SetTexts(QStringLiteral("  "), QStringLiteral("rtsp://h/a"));
    options.OnOK();
    EXPECT_FALSE(Accepted(options));
    options.SetTexts(QStringLiteral("gate"), QStringLiteral("file:///etc/passwd"));
    options.OnOK();
    EXPECT_FALSE(Accepted(options));
    EXPECT_FALSE(options.RefusalText().isEmpty());
    options.SetTexts(QStringLiteral("gate"), QStringLiteral("rtsp://h/") + QString(250, QLatin1Char('x')));
    options.OnOK();
    EXPECT_FALSE(Accepted(options));
    options.SetTexts(QStringLiteral(" gate "), QStringLiteral(" rtsp://h/a \n"));
    options.OnOK();
    EXPECT_TRUE(Accepted(options));
    EXPECT_EQ(options.m_description, QStringLiteral("gate"));
    EXPECT_EQ(options.m_link, QStringLiteral("rtsp://h/a"));

    CDlgCamVendor vendor;
    ASSERT_EQ(vendor.List()->count(), 3);
    for (int i = 0; i < vendor.List()->count(); ++i)
        vendor.List()->item(i)->setCheckState(Qt::Checked);
    vendor.OnOK();
    EXPECT_EQ(vendor.m_modules.size(), 3);
}

TEST(FileShellTree, FilterTakesTheTextAfterTheLastDotWithItsCase)
{
    const QStringList video = {"avi", "mp4", "mov"};
    EXPECT_TRUE(CFileShellTreeCtrl::IsFileAccepted(video, QStringLiteral("clip.tar.mp4")));
    EXPECT_FALSE(CFileShellTreeCtrl::IsFileAccepted(video, QStringLiteral("README")));
    EXPECT_FALSE(CFileShellTreeCtrl::IsFileAccepted({"bmp", "jpg", "tif", "png"}, QStringLiteral("IMAGE.BMP")));
    EXPECT_TRUE(CFileShellTreeCtrl::IsFileAccepted({}, QStringLiteral("README")));
    CFileShellTreeCtrl tree;
    tree.SetFileFilter(QStringLiteral("a|b"));
    tree.SetFileFilter(QStringLiteral("c"));
    EXPECT_EQ(tree.FileFilter(), QStringList({"a", "b", "c"}));
    tree.SetFileFilter(QString());
    EXPECT_TRUE(tree.FileFilter().isEmpty());
}

TEST_F(AddCameraDialogTest, FolderChooserTakesOnlyWhatItsModeAllows)
{
    CDlgSelDirect folders;
    ASSERT_TRUE(folders.Tree()->SelectPath(m_folder.Path(QStringLiteral("images/1.bmp"))));
    folders.OnConfirm();
    EXPECT_FALSE(Accepted(folders)) << "a file in folder mode";
    ASSERT_TRUE(folders.Tree()->SelectPath(m_folder.Path(QStringLiteral("images"))));
    folders.OnConfirm();
    EXPECT_TRUE(Accepted(folders));
    EXPECT_EQ(folders.GetPath(), m_folder.Path(QStringLiteral("images")));

    CDlgSelDirect video(nullptr, 4);
    video.show();
    EXPECT_EQ(video.windowTitle(), QStringLiteral("选择视频文件"));
    ASSERT_TRUE(video.Tree()->SelectPath(m_folder.Path(QStringLiteral("images"))));
    video.OnConfirm();
    EXPECT_FALSE(Accepted(video));
    ASSERT_TRUE(video.Tree()->SelectPath(m_folder.Path(QStringLiteral("clip.avi"))));
    video.OnConfirm();
    EXPECT_TRUE(Accepted(video));
    EXPECT_FALSE(video.Tree()->SelectPath(m_folder.Path(QStringLiteral("images/1.bmp")))) << "filtered out";
}

class AddCameraCommandTest : public AddCameraDialogTest {
protected:
    void SetUp() override
    {
        AddCameraDialogTest::SetUp();
        m_app = CQuelmarkApp::Instance();
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame());
    }
    void TearDown() override
    {
        SetAddCameraHost(nullptr);
        m_app->CloseAllSights();
        m_frame.reset();
    }
    CQuelmarkApp* m_app = nullptr;
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(AddCameraCommandTest, NewAndAddCameraRunTheRealDialogAndOpenTheSight)
{
    m_frame->UpdateCommandUi();
    EXPECT_TRUE(m_frame->CommandAction(57600)->isVisible());
    EXPECT_FALSE(m_frame->CommandAction(33309)->isVisible());
    EXPECT_FALSE(m_frame->CommandAction(33276)->isEnabled()) << "no project yet";

    QString title;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDlgAddCam*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        dialog->SetCameraKind(1);
        dialog->Tree()->SelectPath(m_folder.Path(QStringLiteral("images")));
        dialog->OnOK();
    });
    EXPECT_TRUE(m_frame->ExecuteCommand(57600));
    EXPECT_EQ(title, QStringLiteral("新建视场"));
    ASSERT_EQ(m_app->GetSightCount(), 1);
    EXPECT_EQ(m_app->GetSight(0)->GetModuleName(), QStringLiteral("Mockgrab"));
    EXPECT_TRUE(ProjectOpen);
    EXPECT_TRUE(ProjectModified);
    EXPECT_FALSE(m_frame->CommandAction(57600)->isVisible());
    EXPECT_TRUE(m_frame->CommandAction(33309)->isVisible());

    // Cancel adds nothing; a source that cannot be opened says so
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    m_frame->UpdateCommandUi();
    ASSERT_TRUE(m_frame->CommandAction(33276)->isEnabled());
    EXPECT_TRUE(m_frame->ExecuteCommand(33276));
    EXPECT_EQ(m_app->GetSightCount(), 1);
    EXPECT_TRUE(m_seams.boxes.asked.empty());

    struct Answer : AddCameraHost {
        std::optional<AddCameraChoice> Ask(bool newSight) override
        {
            asked.push_back(newSight);
            return AddCameraChoice{0, QStringLiteral("Capgrab"), QStringLiteral("Capgrab:1")};
        }
        std::vector<bool> asked;
    } answer;
    SetAddCameraHost(&answer);
    EXPECT_TRUE(m_frame->ExecuteCommand(33276));
    EXPECT_EQ(answer.asked, std::vector<bool>{false});
    EXPECT_EQ(m_app->GetSightCount(), 1);
    ASSERT_EQ(m_seams.boxes.asked.size(), 1u);
    EXPECT_EQ(m_seams.boxes.asked[0].text, QStringLiteral("创建新相机视场失败!"));
}

}  // namespace
