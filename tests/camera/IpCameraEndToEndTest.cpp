// End to end through the main window's routing: 33276 and the real add-camera dialog register an IP
// camera that an HTTP peer on 127.0.0.1 serves behind Basic authentication; the live sight shows its
// frames and never shows or logs the password; then open, save and record through the file seam.
#include "CameraTestSupport.h"
#include "MjpegHttpServer.h"
#include "ProgramGlobalsReset.h"
#include "WaitForEvents.h"

#include "CChildFrame.h"
#include "CDlgAddCam.h"
#include "CDlgIpCamOptions.h"
#include "CMainFrame.h"
#include "CPageOutput.h"
#include "CPaneOutput.h"
#include "CQuelmarkApp.h"
#include "CSightView.h"
#include "CameraProfile.h"
#include "CameraPropertyModel.h"
#include "LogPageModel.h"
#include "SeamDoubles.h"
#include "ZcbCameraPtr.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

namespace {

// True when the view's frame is the peer's picture (blue 200, green 90, red 30, give or take JPEG).
bool ShowsPeerFrame(CChildFrame* sight)
{
    CSightView* view = sight->GetSightView();
    view->LockFrame(0);
    const ZkImage frame = view->GetCurFrame();
    bool peer = false;
    if (frame && zkiGetImageType(frame) == 24 && zkiGetWidth(frame) == 160) {
        const std::uint8_t* p = zkiGetData(frame) + 60 * zkiGetWidthStep(frame) + 80 * 3;
        peer = std::abs(p[0] - 200) < 20 && std::abs(p[1] - 90) < 20 && std::abs(p[2] - 30) < 20;
    }
    view->UnlockFrame(0);
    return peer;
}

TEST(IpCameraEndToEnd, AddedThroughTheDialogLiveMaskedAndRecorded)
{
    ResetProgramGlobals();
    ProjectOpen = true;
    ScopedSeamDoubles seams;
    ProgramFolder folder;
    folder.Write(QStringLiteral("cameras/profile.cam"), "#\r\n3;Netgrab;IP;x;0;\r\n");
    QFile::copy(QStringLiteral(QUEL_SOURCE_DIR "/res/zol/cameras/Netgrab.param"), CameraParamPath(QStringLiteral("Netgrab")));
    MjpegHttpServer peer(cv::Mat(120, 160, CV_8UC3, cv::Scalar(200, 90, 30)), "dXNlcjpzM2NyZXQ=");  // user:s3cret
    ASSERT_GT(peer.Port(), 0);
    const QString link = QStringLiteral("http://user:s3cret@127.0.0.1:%1/video.mjpg").arg(peer.Port());

    CQuelmarkApp* app = CQuelmarkApp::Instance();
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->LoadFrame());
    testing::internal::CaptureStderr();

    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDlgAddCam*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->SetCameraKind(0);
        QTimer::singleShot(0, [&] {
            if (auto* options = qobject_cast<CDlgIpCamOptions*>(QApplication::activeModalWidget())) {
                options->SetTexts(QStringLiteral("门口"), link);
                options->OnOK();
            }
        });
        dialog->OnAddIpCamera();  // "+"
        dialog->List()->setCurrentRow(0);
        dialog->OnOK();
    });
    frame->UpdateCommandUi();
    ASSERT_TRUE(frame->ExecuteCommand(33276));
    ASSERT_EQ(app->GetSightCount(), 1);
    CChildFrame* sight = app->GetSight(0);
    EXPECT_EQ(sight->GetModuleName(), QStringLiteral("Netgrab"));

    ASSERT_NE(sight->StartCamera(1), 0);
    EXPECT_TRUE(WaitFor([&] { return ShowsPeerFrame(sight); })) << "the peer's frames in the view";
    EXPECT_GE(peer.Served(), 1);

    // the pixel bar's source description
    const std::string description = ZcbResolutionText(sight->GetCamera(), -1);
    EXPECT_NE(description.find("user:***@127.0.0.1"), std::string::npos) << description;
    sight->UpdatePixelBarText(1, true);
    EXPECT_EQ(sight->GetSightView()->GetPixelBarText().find("s3cret"), std::string::npos);
    CameraPropertyModel properties(sight->GetCamera(), QStringLiteral("Netgrab"), CameraParamPath(QStringLiteral("Netgrab")),
                                   0, [] { return true; }, [] {});
    properties.Load(false, true);
    ASSERT_FALSE(properties.Rows().empty());
    EXPECT_EQ(properties.Rows()[0].param.name, QStringLiteral("source"));
    EXPECT_FALSE(properties.Rows()[0].value.contains(QStringLiteral("s3cret")));

    // recording, started live, through the file seam
    const QString video = folder.Path(QStringLiteral("ipcam.avi"));
    seams.files.answers.push_back({video, QString()});
    frame->ExecuteCommand(32828);
    ASSERT_TRUE(sight->IsRecording());
    EXPECT_TRUE(WaitFor([&] { return QFileInfo(video).size() > 8000; }));
    frame->ExecuteCommand(32828);
    EXPECT_FALSE(sight->IsRecording());
    sight->StopCamera(true);
    {
        cv::VideoCapture capture(video.toStdString(), cv::CAP_FFMPEG);
        cv::Mat first;
        ASSERT_TRUE(capture.isOpened() && capture.read(first));
        EXPECT_EQ(first.cols, 720);
    }

    // save, then open back
    const QString saved = folder.Path(QStringLiteral("ipcam.png"));
    seams.files.answers.push_back({saved, QString()});
    frame->ExecuteCommand(32840);
    const ImageHolder back(zkLoadImage(saved.toUtf8().constData()));
    ASSERT_TRUE(back);
    EXPECT_EQ(zkiGetWidth(back.get()), 160);
    seams.files.answers.push_back({saved, QString()});
    frame->ExecuteCommand(32839);
    EXPECT_TRUE(ShowsPeerFrame(sight));

    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderrText.find("s3cret"), std::string::npos);
    for (const QString& line : frame->OutputPane()->LogPage()->Lines()->Lines())
        EXPECT_FALSE(line.contains(QStringLiteral("s3cret"))) << line.toStdString();
    app->CloseAllSights();
}

}  // namespace
