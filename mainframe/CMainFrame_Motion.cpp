// The motion platform's messages: a communication error or an emergency stop ends the run.
#include "CMainFrame.h"

#include "AppGlobals.h"
#include "AppLog.h"

void CMainFrame::OnMotionCommError(CAppMessageEvent*)
{
    SystemStatus = -2;
    if (RunState.load() != 2) return;
    OnStopRun();
    PostLog(-1, QStringLiteral("\r\nTRV通信发生错误。"));
}

void CMainFrame::OnMotionEmergency(CAppMessageEvent* message)
{
    if (message->LParam() == 0) {  // released: the status stays until the next run starts
        PostLog(0, QStringLiteral("\r\nTRV急停已经复位"));
        return;
    }
    SystemStatus = -6;
    if (RunState.load() == 2) OnStopRun();
    PostLog(-1, QStringLiteral("\r\nTRV已经紧急停止"));
}

void CMainFrame::OnMotionPaused(CAppMessageEvent* message)
{
    PostLog(0, message->WParam() == 1 ? QStringLiteral("\r\nTRV运动平台已经暂停.") : QStringLiteral("\r\nTRV运动平台继续"));
}
