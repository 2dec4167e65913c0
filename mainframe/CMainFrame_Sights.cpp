// The main window's sight operations: start-up camera sights, sight activation and new image sights.
#include "CMainFrame.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "AppMessages.h"
#include "CChildFrame.h"
#include "CNaviImage.h"
#include "CPageCalcElem2.h"
#include "CPageThumbImage.h"
#include "CPaneNavigate.h"
#include "CPaneOutput.h"
#include "CPaneReading.h"
#include "CSightView.h"
#include "CameraProfile.h"
#include "FrameTexts.h"
#include "MessageBoxSeam.h"
#include "Settings.h"
#include "SightCamera.h"
#include "SightRegistry.h"
#include "StartupProfile.h"
#include "TickCount.h"
#include "ZkImageFile.h"

namespace {

// This is the upper limit passed to CountModuleDevices for the devices in one camera module.
constexpr int kMaxModuleDevices = 12;
// The name of the module that plays back image files as a camera; the start-up fallback and image
// sights both open it.
const QString kMockgrab = QStringLiteral("Mockgrab");

QString NoCameraNotice()
{
    return QStringLiteral("没有探测到在线摄像头，将使用虚拟相机。请确定本机是否") +
           QStringLiteral("存在USB摄像头，程序是否以管理员身份运行或者杀毒或电脑管理类软件是否限制") +
           QStringLiteral("摄像头使用权限。");
}

// Depths other than 8, 24 and 32, including the 0 left by a camera that lacks the key, fall to the
// unknown text.
QString ColourText(int pixelDepth)
{
    switch (pixelDepth) {
    case 8: return QStringLiteral("颜色:Grey");
    case 24: return QStringLiteral("颜色:RGB");
    case 32: return QStringLiteral("颜色:RGBA");
    default: return QStringLiteral("颜色:未知");
    }
}

}  // namespace

// When the setting is on, profile rows are tried in file order and the first one that leaves any
// sight open ends the search. With the setting off, or when no row opens a sight, the image-file
// camera is opened on the default folder instead.
void CMainFrame::CreateStartupCameraSights(int reserved)
{
    SightRegistry* sights = Sights();
    if (!sights) {
        qWarning("CreateStartupCameraSights: no sight registry");
        return;
    }
    if (ProfileReadInt(QStringLiteral("SIGHT"), QStringLiteral("auto_create_camera_sight"), 0) != 0) {
        int opened = 0;
        for (const StartupProfileRow& row : ReadStartupProfileRows(CameraProfilePath())) {
            opened = OpenModuleDevices(row.interfaceType, row.index, row.module, row.description, reserved);
            // OpenModuleDevices returns the registry's total sight count, so any open sight ends
            // the loop.
            if (opened > 0)
                break;
        }
        if (opened > 0) {
            ProjectOpen = true;
            ProjectModified = false;
            return;
        }
        ShowMessage(NoCameraNotice(), MsgButtons::Ok, MsgIcon::Warning, QStringLiteral("温馨提示"));
    }
    int device = 0;
    CChildFrame* sight = nullptr;
    const QString folder = AppFolder + QStringLiteral("/resource/defacam");
    // The "path::" prefix gives the image-file camera a folder to read from.
    const QString source = QStringLiteral("path::") + folder;
    if (sights->OpenCameraSight(kMockgrab, FindCameraModuleIndex(kMockgrab), &device, &sight,
                                source.toUtf8().constData()) &&
        sight) {
        AddToNavigator(sight);
        sight->OnGrabFrame();
    } else  // the start would otherwise show an empty workspace with no word why
        PostLog(-1, QStringLiteral("默认图像文件夹中没有可读的图像，未打开视场：%1").arg(folder));
    ProjectOpen = true;
    ProjectModified = false;
    UpdateCommandUi();
}

// Returns 0 for a missing registry or a counting error; an error text is shown only when the
// counter filled one in. Otherwise it tries to open devices 0 to count-1 and returns the total
// number of registered sights.
int CMainFrame::OpenModuleDevices(int, int profileIndex, const QString& module, const QString&, int)
{
    SightRegistry* sights = Sights();
    if (!sights)
        return 0;
    QString error;
    const int count = CountModuleDevices(AppFolder + QStringLiteral("/cameras/") + module, kMaxModuleDevices, &error);
    if (count < 0) {
        if (!error.isEmpty())
            ShowMessage(error);
        return 0;
    }
    for (int device = 0; device < count; ++device)
        OpenCameraDevice(module, profileIndex, device);
    return sights->GetSightCount();
}

// A device that fails to open is skipped without any message. Each opened sight is added to the
// navigator and marks the project as modified.
void CMainFrame::OpenCameraDevice(const QString& module, int profileIndex, int deviceIndex)
{
    SightRegistry* sights = Sights();
    if (module.isEmpty() || !sights)
        return;
    int device = deviceIndex;
    CChildFrame* sight = nullptr;
    if (sights->OpenCameraSight(module, profileIndex, &device, &sight, nullptr) && sight) {
        AddToNavigator(sight);
        ProjectModified = true;
    }
}

// A null camera is the "no active sight" case, used by CloseProject and by a failed read: the
// calculator is cleared and disabled and the readings are unbound. Otherwise the view must be
// given; the assert only checks this in debug builds.
void CMainFrame::OnSightActivated(CSightView* view, ZcbCamera camera, int profileIndex)
{
    if (!camera) {
        if (m_calculator)
            m_calculator->ClearAndDisable(true);
        m_readingPane->BindView(nullptr);
        return;
    }
    Q_ASSERT(view);
    UpdateCameraStatus(camera, QString(), profileIndex);
    if (m_calculator)
        m_calculator->ClearAndDisable(false);
    m_readingPane->BindView(view);
    // The thumbnail strip loads the saved thumbnails whose folder is named after the view.
    if (view && !view->GetName().isEmpty())
        m_outputPane->ThumbPage()->Strip()->LoadFolder(view->GetName(), true);
}

// Status slots: 1 holds coordinates, 2 resolution, 3 colour, 4 frame rate, 5 sharpness.
// Coordinates and sharpness restart at 0 until the next cursor or measurement update.
void CMainFrame::UpdateCameraStatus(ZcbCamera camera, const QString&, int)
{
    if (!camera)
        return;
    SetStatusText(2, QStringLiteral("分辨率:%1x%2").arg(zcbGetWidth(camera)).arg(zcbGetHeight(camera)));
    SetStatusText(1, QStringLiteral("坐标:0,0"));
    int depth = 0;
    zcbGetParam(camera, "PixelDepth", &depth);  // a key the camera does not know leaves 0
    SetStatusText(3, ColourText(depth));
    SetStatusText(4, FrameRateText(zcbGetFrameRate(camera)));
    SetStatusText(5, QStringLiteral("清晰度:0"));
}

void CMainFrame::AdoptSight(CChildFrame* sight)
{
    // Activation passes the sight's own view, camera and profile row, so the panes follow
    // whichever sight the user brings forward.
    connect(sight, &CChildFrame::SightActivated, this, [this](CChildFrame* active) {
        OnSightActivated(active->GetSightView(), active->GetCamera(), active->GetProfileIndex());
    });
    connect(sight, &CChildFrame::RunStopRequested, this, &CMainFrame::OnStopRun);
    connect(sight, &CChildFrame::StatusTextRequested, this, &CMainFrame::SetStatusText);
    // the readings never outlive the view they read: a closing sight unbinds them
    CWindowDelegate* view = sight->GetSightView();
    // (the pane is the connection's context: while the main window is torn down it may go first)
    CPaneReading* readings = m_readingPane;
    connect(sight, &QObject::destroyed, readings, [readings, view] {
        if (readings->Table().View() == view)
            readings->BindView(nullptr);
    });
}

void CMainFrame::AddToNavigator(const CChildFrame* sight)
{
    if (sight)
        m_navigator->AddSight(sight->GetModuleName(), sight->GetSightName(), sight->GetDeviceIndex());
}

// WParam carries the image handle. LParam optionally carries a UTF-8 path; without one, the image
// is first written to the tmp folder under a tick-based name so the camera has a file to read.
void CMainFrame::OnNewImageSight(CAppMessageEvent* message)
{
    auto image = reinterpret_cast<ZkImage>(message->WParam());
    const auto* path = reinterpret_cast<const char*>(message->LParam());
    SightRegistry* sights = Sights();
    Q_ASSERT(image);
    if (!image || !sights)
        return;
    // Probes upward from device 0 for the first image-file camera device that is not open, so each
    // new image sight gets its own device index.
    int device = 0;
    while (sights->IsCameraOpen(kMockgrab, device))
        ++device;
    const int row = FindCameraModuleIndex(kMockgrab);
    QString source = path ? QString::fromUtf8(path) : QString();
    if (!path) {
        source = QStringLiteral("%1/tmp/Mockgrab%2.bmp").arg(AppFolder).arg(GetTickCount());
        zkSaveImage(image, source.toUtf8().constData());  // a failed save fails the opening below
    }
    CChildFrame* sight = nullptr;
    if (!sights->OpenCameraSight(kMockgrab, row, &device, &sight, source.toUtf8().constData()) || !sight) {
        ShowMessage(QStringLiteral("无法创建文件虚拟相机，请确认文件路径或文件名是否存在!"));
        return;
    }
    AddToNavigator(sight);
    // The frame is fed directly so the new sight shows the image right away, and activation then
    // points the status bar and panes at it.
    sight->GetSightView()->FeedFrame(image, 1);
    OnSightActivated(sight->GetSightView(), sight->GetCamera(), row);
}

// WParam packs x in its low 16 bits and y in its high 16 bits, both signed: 0x00200010 gives x=16,
// y=32, and 0xFFFF gives -1. LParam holds 0xRRGGBB.
void CMainFrame::OnCursorPixel(CAppMessageEvent* message)
{
    const auto position = static_cast<quint32>(message->WParam());
    const int x = static_cast<qint16>(position & 0xFFFF);
    const int y = static_cast<qint16>((position >> 16) & 0xFFFF);
    const auto colour = static_cast<quint32>(message->LParam());
    const int red = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, blue = colour & 0xFF;
    // Rounded weighted sum: 0xFF8000 gives (255*299 + 128*587 + 0 + 500) / 1000 = 151881 / 1000 =
    // 151.
    const int grey = (red * 299 + green * 587 + blue * 114 + 500) / 1000;  // the image layer's luminance
    SetStatusText(3, QStringLiteral("颜色:%1,%2,%3(%4)").arg(red).arg(green).arg(blue).arg(grey));
    SetStatusText(1, QStringLiteral("坐标:%1,%2").arg(x).arg(y));
}
