// The sight frame's clipboard operations: the sight canvas or a pick box onto the clipboard, the
// clipboard picture into the sight, and new sights from an image.
#include "CChildFrame.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "AppMessages.h"
#include "CChildView.h"
#include "CSightView.h"
#include "ClipboardImage.h"
#include "ZkImageOps.h"

namespace {

// The only id IsImageCommand accepts.
constexpr int kCmdCopySightImage = 33244;

// Frees an image at the end of a scope.
struct ImageHolder {
    ZkImage image;
    // The held image is destroyed when the holder leaves scope, which covers every return path.
    ~ImageHolder() { zkDestroyImage(image); }
};

}  // namespace

ZkImage CChildFrame::RenderSightCanvas() { return m_view->GetWindowPrint(); }

void CChildFrame::CopySightImageToClipboard()
{
    ImageHolder print{RenderSightCanvas()};
    if (print.image && !CopyImageToClipboard(print.image))
        PostLog(-1, QStringLiteral("拷贝视场图失败"));
}

void CChildFrame::CopyImage()
{
    // Without a main window receiver, nothing is copied.
    if (!MainWindowReceiver())
        return;
    // Mode -1 copies the rendered canvas. Modes -3 and -4 use pick box 1 and 0 respectively, and
    // fall back to the canvas when that box is hidden. Other modes copy nothing.
    if (WorkMode == -1) {
        CopySightImageToClipboard();
    } else if (WorkMode == -3 || WorkMode == -4) {
        CPickBox* box = m_view->GetPickBox(WorkMode == -4 ? 0 : 1);
        if (!box->IsVisible()) {
            CopySightImageToClipboard();
        } else {
            ImageHolder picked{box->GetImage()};
            if (picked.image)
                CopyImageToClipboard(picked.image);
        }
    }
}

void CChildFrame::PasteImage()
{
    // Pasting needs a stopped sight in work mode -1.
    if (IsRunning() || WorkMode != -1)
        return;
    ImageHolder picture{LoadClipboardImage()};
    if (!picture.image) {
        PostLog(-2, QStringLiteral("剪贴板中没有图像"));
        return;
    }
    // The null path makes LoadImageToSight skip its large-image dialog.
    LoadImageToSight(picture.image, nullptr);
}

void CChildFrame::NewSightFromImage()
{
    // Only modes -3 and -4 qualify. A visible pick box gives its image; otherwise the current
    // frame is cloned under the frame lock.
    if (WorkMode != -3 && WorkMode != -4)
        return;
    CPickBox* box = m_view->GetPickBox(WorkMode == -4 ? 0 : 1);
    ImageHolder image{nullptr};
    if (box->IsVisible()) {
        image.image = box->GetImage();
    } else {
        m_view->LockFrame(0);
        image.image = zkCloneImage(m_view->GetCurFrame());
        m_view->UnlockFrame(0);
    }
    // Both sides must exceed the minimum: 21×16 passes, 20×16 does not. The holder destroys the
    // image after SendAppMessage returns.
    if (image.image && zkiGetWidth(image.image) > 20 && zkiGetHeight(image.image) > 15)
        SendAppMessage(MainWindowReceiver(), MsgNewImageSight, reinterpret_cast<std::intptr_t>(image.image), 0);
}

void CChildFrame::OnImageCommand(int command)
{
    // Values outside the three commands do nothing.
    switch (static_cast<CChildView::ImageCommand>(command)) {
    case CChildView::ImageCommand::Copy: CopyImage(); break;
    case CChildView::ImageCommand::Paste: PasteImage(); break;
    case CChildView::ImageCommand::NewSight: NewSightFromImage(); break;
    }
}

bool CChildFrame::IsImageCommand(int id) { return id == kCmdCopySightImage; }
