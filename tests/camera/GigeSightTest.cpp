// Physical-camera sights against Aravis's fake GigE Vision camera on 127.0.0.1: the start-up list
// opening the module's devices, a second open of a shown device, and the source text of a sight.
#include "CameraTestSupport.h"
#include "FakeGigeCameraProcess.h"
#include "ProgramGlobalsReset.h"

#include "CChildFrame.h"
#include "CDlgAddCam.h"
#include "CDlgCameraProperty.h"
#include "CameraProfile.h"
#include "CMainFrame.h"
#include "CQuelmarkApp.h"
#include "CSightView.h"
#include "SeamDoubles.h"
#include "ZcbCameraPtr.h"

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <QListWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

namespace {

class GigeSightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string program = FAKE_GV_CAMERA;
        if (program.empty())
            GTEST_SKIP() << "arv-fake-gv-camera-0.8 is not installed";
        m_fake = std::make_unique<FakeGigeCameraProcess>(program);
        ASSERT_TRUE(m_fake->Started());
        const ZcbCameraPtr probe = ZcbCreateCamera("cameras/Gigegrab", nullptr, ZCB_CREATE_ENUMERATE);
        ASSERT_TRUE(probe);
        ASSERT_TRUE(FakeGigeCameraProcess::WaitForDiscovery(probe.get()))
            << "the fake camera did not answer discovery";

        ResetProgramGlobals();
        m_app = CQuelmarkApp::Instance();
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame());
    }
    void TearDown() override
    {
        if (m_app)
            m_app->CloseAllSights();
        m_frame.reset();
        m_fake.reset();  // after every camera of it is closed
    }

    ScopedSeamDoubles m_seams;
    ProgramFolder m_folder;
    std::unique_ptr<FakeGigeCameraProcess> m_fake;
    CQuelmarkApp* m_app = nullptr;
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(GigeSightTest, StartupListOpensTheModulesDevicesAndRefusesASecondOpen)
{
    m_folder.Write(QStringLiteral("plorin.ini"), "[SIGHT]\r\nauto_create_camera_sight=1\r\n");
    m_folder.Write(QStringLiteral("cameras/profile.cam"), "#\r\n1;Smartgrab;s;m;5;\r\n2;Gigegrab;g;m;0;\r\n");
    m_frame->CreateStartupCameraSights(0);
    EXPECT_TRUE(m_seams.boxes.asked.empty());
    ASSERT_EQ(m_app->GetSightCount(), 1);
    CChildFrame* sight = m_app->GetSight(0);
    EXPECT_EQ(sight->GetModuleName(), QStringLiteral("Gigegrab"));
    EXPECT_EQ(sight->GetProfileIndex(), 2);
    EXPECT_EQ(sight->GetSourceString(), QStringLiteral("Gigegrab0"));
    int flip = -5;
    zcbGetParam(sight->GetCamera(), "Flip", &flip);
    EXPECT_EQ(flip, 2);
    EXPECT_EQ(FirstByte(sight->GetSightView()->GetCurFrame()), 255) << "no first frame for a physical camera";
    EXPECT_TRUE(m_frame->StatusText(2).startsWith(QStringLiteral("分辨率:")));
    EXPECT_TRUE(ProjectOpen);
    EXPECT_FALSE(ProjectModified);

    EXPECT_FALSE(m_app->CreateCameraSight(0, QStringLiteral("Gigegrab"), QStringLiteral("Gigegrab:1")));
    EXPECT_EQ(m_seams.boxes.AskedTexts(), (std::vector<QString>{QStringLiteral("相机已经打开"), QStringLiteral("创建新相机视场失败!")}));
    EXPECT_EQ(m_app->GetSightCount(), 1);

    ASSERT_NE(sight->StartCamera(1), 0);
    CSightView* view = sight->GetSightView();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool fed = false;
    while (!fed && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        view->LockFrame(0);
        const ZkImage frame = view->GetCurFrame();
        const std::uint8_t* p = zkiGetData(frame);
        fed = std::any_of(p, p + zkiGetSize(frame), [](std::uint8_t b) { return b != 255; });  // not the white first frame
        view->UnlockFrame(0);
    }
    EXPECT_TRUE(fed) << "live frames of the camera reach the view";
    sight->StopCamera(true);
}

TEST_F(GigeSightTest, AddCameraDialogListsTheCameraAndItsLineOpensASight)
{
    m_folder.Write(QStringLiteral("cameras/profile.cam"), "#\r\n2;Gigegrab;GigE;m;0;\r\n");
    CDlgAddCam dialog;
    ASSERT_EQ(dialog.Combo()->count(), 1);
    ASSERT_GE(dialog.List()->count(), 1);
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("Gigegrab:1"));
    dialog.OnOK();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const AddCameraChoice choice = dialog.Choice();
    EXPECT_EQ(choice.module, QStringLiteral("Gigegrab"));
    EXPECT_EQ(choice.source, QStringLiteral("Gigegrab:1"));
    ASSERT_TRUE(m_app->CreateCameraSight(choice.kind, choice.module, choice.source));
    ASSERT_EQ(m_app->GetSightCount(), 1);
    EXPECT_EQ(m_app->GetSight(0)->GetSourceString(), QStringLiteral("Gigegrab0"));
}

TEST_F(GigeSightTest, PropertyDialogChangesTheLiveCameraAndItsGenICamFeatures)
{
    m_folder.Write(QStringLiteral("cameras/Gigegrab.param"),
                   "width;w;N;x;RW;\r\nframerate;fps;N;x;RW;\r\nTestRegister;t;N;x;RW;\r\n"
                   "GainAuto;g;E;0,1,2,;RW;\r\nOffsetX;o;N;x;RW;\r\ngain;gain;N;x;RW;\r\n");
    ASSERT_TRUE(m_app->CreateCameraSight(0, QStringLiteral("Gigegrab"), QStringLiteral("Gigegrab:1")));
    CChildFrame* sight = m_app->GetSight(0);
    ZcbCamera camera = sight->GetCamera();
    CDlgCameraProperty dialog(sight, camera, QStringLiteral("Gigegrab"), CameraParamPath(QStringLiteral("Gigegrab")), 0);
    EXPECT_FALSE(dialog.OptionButton()->isEnabled()) << "no module window";
    EXPECT_TRUE(dialog.Trackbar(3)->isEnabled()) << "gain";
    EXPECT_EQ(dialog.Grid()->topLevelItemCount(), 6);

    EXPECT_EQ(dialog.EditRow(QStringLiteral("width"), QStringLiteral("256")), QStringLiteral("256"));
    EXPECT_EQ(sight->Image().Width(), 256) << "the set-up change reached the sight";
    EXPECT_EQ(dialog.EditRow(QStringLiteral("framerate"), QStringLiteral("0")), QStringLiteral("1"));
    int rate = 0;
    dialog.EditRow(QStringLiteral("framerate"), QStringLiteral("1000"));
    ASSERT_TRUE(zcbGetParam(camera, "framerate", &rate));
    EXPECT_GT(rate, 1);
    EXPECT_LE(rate, 600);
    EXPECT_EQ(dialog.EditRow(QStringLiteral("TestRegister"), QStringLiteral("4321")), QStringLiteral("4321"));
    int value = 0;
    ASSERT_TRUE(zcbGetParam(camera, "TestRegister", &value));
    EXPECT_EQ(value, 4321);
    EXPECT_EQ(dialog.EditRow(QStringLiteral("OffsetX"), QStringLiteral("8")), QStringLiteral("8"));
    ASSERT_TRUE(zcbGetParam(camera, "OffsetX", &value));
    EXPECT_EQ(value, 8);
    EXPECT_EQ(dialog.EditRow(QStringLiteral("GainAuto"), QStringLiteral("2")), QStringLiteral("2"));
    ASSERT_TRUE(zcbGetParam(camera, "GainAuto", &value));
    EXPECT_EQ(value, 2);

    ASSERT_NE(sight->StartCamera(1), 0);
    EXPECT_EQ(dialog.EditRow(QStringLiteral("width"), QStringLiteral("128")), QStringLiteral("256"))
        << "refused while live: the camera's value again";
    sight->StopCamera(true);
}

}  // namespace
