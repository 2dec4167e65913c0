// The main window's element messages: the navigator follows what the sights add and remove.
#include "CMainFrame.h"

#include "AppGlobals.h"
#include "AppMessages.h"
#include "CPaneNavigate.h"
#include "CSightView.h"
#include "CUCObj.h"
#include "NavigatorText.h"

void CMainFrame::OnElementAdded(CAppMessageEvent* message)
{
    auto* view = reinterpret_cast<CSightView*>(message->WParam());
    auto* element = reinterpret_cast<CUCObj*>(message->LParam());
    Q_ASSERT(view && element);
    if (!view || !element)
        return;
    const QString name = QString::fromStdString(element->GetName());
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
