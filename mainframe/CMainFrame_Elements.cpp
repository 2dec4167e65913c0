// The main window's element and image messages: the navigator follows what the sights add and
// remove; grabbed frames join the thumbnail strip and a picked thumbnail goes into its sight.
#include "CMainFrame.h"

#include "AppGlobals.h"
#include "AppMessages.h"
#include "AppLog.h"
#include "CChildFrame.h"
#include "CNaviImage.h"
#include "CPageThumbImage.h"
#include "CPaneNavigate.h"
#include "CPaneOutput.h"
#include "CPaneReading.h"
#include "CSightView.h"
#include "CUCObj.h"
#include "NavigatorText.h"
#include "SightImageRecord.h"
#include "SightRegistry.h"
#include "ZkImageFile.h"

#include <QMdiArea>

void CMainFrame::OnElementAdded(CAppMessageEvent* message)
{
    // WParam carries the view and LParam the element, both as raw pointers.
    OnElementAdded(reinterpret_cast<CSightView*>(message->WParam()), reinterpret_cast<CUCObj*>(message->LParam()));
}

void CMainFrame::OnElementAdded(CSightView* view, CUCObj* element)
{
    Q_ASSERT(view && element);
    if (!view || !element)
        return;
    m_readingPane->Refresh();
    const QString name = QString::fromStdString(element->GetName());
    // The element's subclass type picks the navigator category and display text.
    const NavigatorEntry entry = NavigatorEntryOf(element->GetSubclassType(), name);
    m_navigator->AddElement(view->GetName(), entry.category, entry.text, name);
    ProjectModified = true;
}

void CMainFrame::OnElementsRemoving(CAppMessageEvent* message)
{
    auto* view = reinterpret_cast<CSightView*>(message->WParam());
    Q_ASSERT(view);
    if (!view)
        return;
    // With an element, only that element leaves the navigator. With a null LParam, view type -1
    // clears its measure and mark groups and type -5 its tool and mark groups; other types clear
    // nothing. The project is marked modified in every case that gets past the null-view check.
    if (auto* element = reinterpret_cast<CUCObj*>(message->LParam())) {
        const QString name = QString::fromStdString(element->GetName());
        m_navigator->RemoveElement(view->GetName(), NavigatorEntryOf(element->GetSubclassType(), name).category, name);
    } else if (view->GetViewType() == -1) {
        m_navigator->ClearGroup(view->GetName(), EC_MEASURE);
        m_navigator->ClearGroup(view->GetName(), EC_MARK);
    } else if (view->GetViewType() == -5) {
        m_navigator->ClearGroup(view->GetName(), EC_TOOL);
        m_navigator->ClearGroup(view->GetName(), EC_MARK);
    }
    ProjectModified = true;
}

namespace {

// The record's sight when it is still open; a record can outlive the sight it names.
CChildFrame* OpenSightOf(const SightImageRecord* record)
{
    // The record's pointer is only compared against the open sights and is returned only when one
    // of them matches.
    SightRegistry* sights = Sights();
    for (int i = 0; record && sights && i < sights->GetSightCount(); ++i)
        if (sights->GetSight(i) == record->sight)
            return record->sight;
    return nullptr;
}

}  // namespace

void CMainFrame::OnThumbnailPicked(CAppMessageEvent* message)
{
    // Taking the payload makes it owned here, so it is freed on every return path.
    const std::unique_ptr<MessagePayload> payload = message->TakePayload();
    const auto* record = dynamic_cast<const SightImageRecord*>(payload.get());
    Q_ASSERT(record);
    CChildFrame* sight = OpenSightOf(record);
    // A picked thumbnail is loaded only while the run state is 0 and its sight is still open and
    // active.
    if (!sight || RunState.load() != 0 || ActiveSight() != sight)
        return;
    ZkImage image = zkLoadImage(record->imagePath.toUtf8().constData());
    if (!image) {
        PostLog(-2, QStringLiteral("原图像文件可能已经被删除"));
        return;
    }
    sight->LoadImageToSight(image, nullptr);
    // The image is destroyed right after LoadImageToSight.
    zkDestroyImage(image);
}

void CMainFrame::OnFrameGrabbed(CAppMessageEvent* message)
{
    const std::unique_ptr<MessagePayload> payload = message->TakePayload();
    const auto* record = dynamic_cast<const SightImageRecord*>(payload.get());
    Q_ASSERT(record);
    CChildFrame* sight = OpenSightOf(record);
    // Frames join the thumbnail strip only while the run state is 1 and their sight is still open.
    if (!sight || RunState.load() != 1)
        return;
    m_outputPane->ThumbPage()->Strip()->AddFile(sight->GetSightName(), sight, record->imagePath, record->tick, true);
}
