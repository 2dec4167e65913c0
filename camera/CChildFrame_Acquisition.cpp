// The sight frame's acquisition: start and stop, the frame callback, triggered shots, grabs, end of source.
#include "CChildFrame.h"

#include "AppLog.h"
#include "CClarityCtrl.h"
#include "CSightView.h"
#include "LogLine.h"
#include "Settings.h"
#include "SightImageRecord.h"
#include "SightNames.h"
#include "TempFiles.h"
#include "Thumbnail.h"
#include "BitmapFile.h"
#include "ZkImageFile.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include <memory>

namespace {

struct ImageDestroy {
    void operator()(ZkImageRec* image) const noexcept { zkDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<ZkImageRec, ImageDestroy>;

bool IsMockgrab(const QString& module) { return module == QLatin1String("Mockgrab"); }

}  // namespace

int CChildFrame::StartCamera(int mode)
{
    ZcbCamera camera = m_camera.get();
    Q_ASSERT(camera);
    if (!camera || m_runMode.load() != 0)
        return 0;
    m_runMode = mode;
    if (mode == 1)
        m_clarity->Start();
    if (m_view->GetViewType() == -5) {
        m_view->SetRunMode(true);
        m_view->SelectAll(0);
        m_view->SetEditionState(1);
        m_view->Refresh(ZRF_FULL);
    }
    if (IsMockgrab(m_module)) {
        // a simulated camera is reopened on its own port before every start
        zcbClose(camera);
        zcbOpen(camera, zcbGetPortIndex(camera), nullptr);
    }
    zcbSetTriggerType(camera, -1);
    if (mode == 1)
        return zcbStart(camera, 0);
    const bool freeRun = !IsMockgrab(m_module) &&
                         ProfileReadInt(QStringLiteral("COMMON"), QStringLiteral("show_current_frame_only"), 0) == 0;
    if (freeRun)
        return zcbStart(camera, 0);
    zcbSetTriggerType(camera, 0);
    return zcbStart(camera, 1);
}

void CChildFrame::StopCamera(bool refresh)
{
    if (!m_camera || m_runMode.load() == 0)
        return;
    if (IsRecording())
        OnRecordVideo();  // a stop (the run's, a deleted sight's, the program's) finishes the file
    if (m_runMode.load() == 1)
        m_clarity->Stop();
    zcbStop(m_camera.get());  // joins the delivery thread: no frame arrives after this
    m_runMode = 0;
    m_view->SetEditionState(0);
    m_view->SetRunMode(false);
    if (refresh)
        m_view->Refresh(ZRF_FULL);
}

void CChildFrame::OnFrameArrival(const void* data, int size, double timestamp, void* user)
{
    auto* sight = static_cast<CChildFrame*>(user);
    Q_ASSERT(sight);
    if (!sight)
        return;
    if (data || timestamp >= 0) {
        sight->OnFrame(data, size);
        return;
    }
    if (sight->m_endsWithSource)
        PostAppMessage(sight, MsgVideoSourceEnded);  // dropped by Qt if the window is gone by then
}

void CChildFrame::OnFrame(const void* data, int size)
{
    if (m_image.TakeFrame(data, size, m_view))
        RecordFrame();
}

bool CChildFrame::TriggerShot(ZkImage copy)
{
    return m_camera && m_image.TriggerShot(m_camera.get(), copy);
}

bool CChildFrame::CanGrabFrame() const
{
    if (!m_camera)
        return false;
    if (m_runMode.load() == 1)
        return true;
    if (m_runMode.load() != 0)
        return false;
    CameraCapability capability{};
    return zcbGetCapability(m_camera.get(), &capability, sizeof capability) && capability.stillCapture != 0;
}

void CChildFrame::OnGrabFrame()
{
    switch (m_runMode.load()) {
    case 0:
        if (m_camera)
            m_image.Capture(m_camera.get(), m_view);  // a failed capture shows nothing
        return;
    case 1: SaveGrabbedFrame(); return;
    default: return;  // an inspection run owns the images
    }
}

void CChildFrame::SaveGrabbedFrame()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QString file = QStringLiteral("%1/zol%2.bmp")
                             .arg(folder, QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss")));
    const ImagePtr frame(m_image.Clone());  // saved outside the image lock; the camera keeps running
    if (!frame || !zkSaveImage(frame.get(), file.toUtf8().constData())) {
        PostLog(-1, QStringLiteral("保存图像失败，文件路径:%1").arg(file));
        return;
    }
    const QString name = GetSightName();
    QString thumbPath;
    const ImagePtr thumbnail(CreateThumbnail(frame.get()));
    // the sight name goes into a file name and a pattern: only a valid identifier may
    const bool nameOk = IsValidIdentifier(name);
    const int tick = nameOk ? static_cast<int>(MakeTempImagePath(name, &thumbPath)) : 0;
    if (nameOk && thumbnail && WriteBitmapFile(thumbnail.get(), thumbPath)) {
        auto record = std::make_unique<SightImageRecord>();
        record->sight = this;
        record->tick = tick;
        record->imagePath = file;
        PostToMainWindow(MsgFrameGrabbed, 0, 0, std::move(record));
    } else {
        PostLog(-1, QStringLiteral("保存缩略图失败"));
    }
    PostLog(0, QStringLiteral("抓取的图像已保存到%1").arg(file));
}

void CChildFrame::OnVideoSourceEnded()
{
    emit RunStopRequested();
}
