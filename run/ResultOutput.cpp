// The run's device: kind 0 only.
#include "ResultOutput.h"

#include "AppLog.h"
#include "InspectRunContext.h"
#include "Settings.h"

bool ResultOutput::OpenCommDevice()
{
    m_commDeviceType = ProfileReadInt(QStringLiteral("IOMODULE"), QStringLiteral("comm_device_type"), 0);
    if (m_commDeviceType == 0)
        return true;
    PostLog(-1, QStringLiteral("通讯设备类型%1无法打开：本程序不支持此设备").arg(m_commDeviceType));
    return false;
}

void ResultOutput::CloseCommDevice() {}

void ResultOutput::Write(const InspectRunContext& context, bool /*manual*/)
{
    if (m_commDeviceType == 0 || context.cycleOk.load() == 0)
        return;  // no device, or nothing to write for a cycle that was not ok
}
