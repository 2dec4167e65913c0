// The sight model's run side: display styles, scanner ports, frame copies and one-frame inspection.
#include "CSightView.h"

#include "AppMessages.h"
#include "CBarcodeScanner.h"
#include "CUCObj.h"
#include "LogLine.h"
#include "SightReadingSink.h"
#include "ToolAccess.h"

#include <algorithm>
#include <memory>

void CSightView::SetRunMode(bool running)
{
    // Every tool gets its run display style; kind 1128 tools that are CBarcodeScanner are also
    // opened on entering run mode and closed on leaving it, and a failed open is logged only when
    // a notify window exists.
    for (auto& tool : m_tools) {
        ApplyRunDisplayStyle(tool.get(), running);
        if (tool->GetSubclassType() != 1128)
            continue;
        auto* scanner = dynamic_cast<CBarcodeScanner*>(tool.get());
        if (!scanner)
            continue;
        if (!running) {
            scanner->Close();
        } else if (!scanner->Open(-1) && GetNotifyWnd()) {
            PostAppMessage(GetNotifyWnd(), MsgLogLine, 0, 0,
                           std::make_unique<LogLine>(-2, QString::fromUtf8("扫码器端口无法打开")));
        }
    }
}

ZkImage CSightView::GetToolImage(CUCObj* tool) const { return ToolImageOf(tool); }

bool CSightView::CopyCurrentFrame(ZkImage image)
{
    // Fails on a null target, no current frame or a zkiClone result of 0; once locked, the frame
    // is unlocked on every path.
    if (!image)
        return false;
    LockFrame(0);
    ZkImage frame = GetCurFrame();
    const bool copied = frame && zkiClone(frame, image) != 0;
    UnlockFrame(1);
    return copied;
}

void CSightView::InspectFrame(ZkImage image)
{
    // Runs only for view type -5. ApplyCompensation fills m_marksInspected for the same image, so
    // it must run first; the list is cleared afterwards so the next frame inspects every tool
    // again.
    if (GetViewType() != -5 || !image)
        return;
    for (auto& tool : m_tools) {
        // marks this cycle's compensation inspected keep their readings from that image
        if (std::find(m_marksInspected.begin(), m_marksInspected.end(), tool.get()) != m_marksInspected.end())
            continue;
        tool->Shot(image);
        LockUI();
        int error = 0;
        const int passed = tool->Inspect(&error);
        UnlockUI();
        if (!passed && GetNotifyWnd())
            PostAppMessage(GetNotifyWnd(), MsgToolInspectFailed, reinterpret_cast<std::intptr_t>(this), error);
    }
    m_marksInspected.clear();
    PushReadings();
}

void CSightView::PushReadings()
{
    // With no sink nothing is pushed; readings are keyed by sight name and tool name.
    if (!m_readingSink)
        return;
    for (auto& tool : m_tools)
        m_readingSink->SetReadingBank(m_name, QString::fromStdString(tool->GetName()), tool->GetResult());
}
