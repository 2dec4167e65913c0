// The sight frame's image commands: force grey, blank frame, save and open image, and showing an image.
#include "CChildFrame.h"

#include "AppLog.h"
#include "AppMessages.h"
#include "CDlgCameraProperty.h"
#include "CDlgLargeImage.h"
#include "CameraProfile.h"
#include "MessageBoxSeam.h"
#include "SightSource.h"
#include "CSightView.h"
#include "FileDialogSeam.h"
#include "FolderHelpers.h"
#include "ImageCommands.h"
#include "ProfileKeys.h"
#include "Settings.h"
#include "ZkImageFile.h"
#include "ZkImageOps.h"
#include "ZkTypes.h"

#include <QDateTime>

#include <memory>

namespace {

// Deleter for OwnedImage, so an image is released on every return path.
struct ImageRelease {
    void operator()(ZkImageRec* image) const noexcept { zkDestroyImage(image); }
};
using OwnedImage = std::unique_ptr<ZkImageRec, ImageRelease>;

// Copies the source's whole width and height to the canvas's top-left corner.
void CopyWhole(ZkImage source, ZkImage canvas)
{
    zkCopyPixels(source, 0, 0, zkiGetWidth(source), zkiGetHeight(source), canvas, 0, 0);
}

}  // namespace

// Does nothing without a camera. The image source changes only when the dialog returns a non-empty
// source and the sight is not running.
void CChildFrame::OnCameraProperties()
{
    if (!m_camera)
        return;
    CameraCapability capability{};
    // The capability query runs before the dialog opens; on failure only a message is shown.
    if (!zcbGetCapability(m_camera.get(), &capability, sizeof capability)) {
        ShowMessage(QStringLiteral("无法获取相机性能"));
        return;
    }
    QString source;
    {
        CDlgCameraProperty dialog(this, m_camera.get(), m_module, CameraParamPath(m_module), m_deviceIndex, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        source = dialog.m_imageSource;
    }  // closed (and its settings saved) before the camera may change
    if (source.isEmpty())
        return;
    if (IsRunning()) {
        ShowMessage(QStringLiteral("只能在视场相机停止运行状态，更改图像源"));
        return;
    }
    bool isFile = false;
    // Mockgrab takes image extensions whether the source is a file or not. Reelgrab takes video
    // extensions and requires a file. Any other module ignores the new source.
    if (m_module == QLatin1String("Mockgrab")) {
        if (NormalizeImageSource(QStringLiteral("bmp|jpg|tif|png"), &source, &isFile))
            ChangeSource(source);
    } else if (m_module == QLatin1String("Reelgrab")) {
        if (NormalizeImageSource(QStringLiteral("avi|mp4|mov"), &source, &isFile) && isFile)
            ChangeSource(source);
    }
}

void CChildFrame::OnForceGrey() { m_image.SetForceGrey(!m_image.IsForceGrey()); }

void CChildFrame::OnBlankFrame()
{
    // Fills the frame with the colour read from the profile.
    m_image.Fill(BlankFrameArgb(ReadProfileInt(ProfileKeys::kBlankFrameColor)), m_view);
}

void CChildFrame::OnSaveImage()
{
    // Needs both a fed frame and a camera.
    if (!m_view->IsFrameFeeded() || !m_camera)
        return;
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.fileName = DefaultSaveImageName(GetSightName(), QDateTime::currentDateTime(), GetLogImageExtension());
    request.filter = QtFilterFromWindows(SaveImageFilter());
    request.defaultSuffix = QStringLiteral("bmp");
    const FileDialogAnswer answer = AskFileDialog(request);
    if (!answer.Accepted())
        return;
    m_view->LockFrame(0);
    // The clone is taken while the frame is locked. The save then works on the copy after the
    // unlock, so the lock is not held during file writing.
    const OwnedImage frame(zkCloneImage(m_view->GetCurFrame()));
    m_view->UnlockFrame(0);
    // A failed clone and a failed save are logged the same way.
    if (!frame || !zkSaveImage(frame.get(), answer.path.toUtf8().constData()))
        PostLog(-1, QStringLiteral("保存图像失败，文件路径:%1").arg(answer.path));
}

void CChildFrame::OnOpenImage()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = QtFilterFromWindows(OpenImageFilter());
    const FileDialogAnswer answer = AskFileDialog(request);
    if (!answer.Accepted())
        return;
    // The byte array holds the UTF-8 path, whose constData is handed on to LoadImageToSight. It
    // stays alive until this function returns.
    const QByteArray path = answer.path.toUtf8();
    const OwnedImage image(zkLoadImage(path.constData()));
    if (!image) {
        PostLog(-1, QStringLiteral("打开图像失败，文件路径:%1").arg(answer.path));
        return;
    }
    LoadImageToSight(image.get(), path.constData());
}

// Converts the image to the view's type, places it on a white canvas of the view's size and feeds
// that canvas. A null path skips the large-image dialog.
void CChildFrame::LoadImageToSight(ZkImage image, const char* path)
{
    if (!image)
        return;
    const int width = m_view->GetImageWidth();
    const int height = m_view->GetImageHeight();
    const int type = m_view->GetImageType();
    zkiCast(image, type);
    const OwnedImage canvas(zkCreateImage(type, width, height));
    if (!canvas)
        return;
    // The white fill shows wherever a smaller image does not cover the canvas.
    zkSetPixelEx(canvas.get(), 0xFFFFFFFFu);
    // Either dimension is enough: an 800×400 image counts as larger for a 640×480 view.
    const bool larger = zkiGetWidth(image) > width || zkiGetHeight(image) > height;
    if (larger && path) {
        CDlgLargeImage dialog(this);
        // Cancelling leaves the sight unchanged.
        if (dialog.exec() != QDialog::Accepted)
            return;
        // the stand-in turns clockwise for +1, so a turn to the left is -1
        if (dialog.m_rotation == 1)
            zkRotate(image, -1);
        else if (dialog.m_rotation == 2)
            zkRotate(image, 1);
        // Handling 1 scales the image by the factor zkgFitRect computes for the view rectangle.
        // Handling 2 passes the image and path to the main window and feeds nothing here.
        if (dialog.m_handling == 1) {
            double factor = 1.0;
            zkgFitRect(zkiGetWidth(image), zkiGetHeight(image), __zk_rect{0, 0, width, height}, 0, &factor);
            zkScale(image, factor, 2);
        } else if (dialog.m_handling == 2) {
            SendAppMessage(MainWindowReceiver(), MsgNewImageSight, reinterpret_cast<std::intptr_t>(image),
                           reinterpret_cast<std::intptr_t>(path));
            return;
        }
    }
    CopyWhole(image, canvas.get());
    m_view->FeedFrame(canvas.get(), 1);
}
