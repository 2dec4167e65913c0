// Settings of the CBarcodeScanner tool base.
#include "CBarcodeScanner.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace {

bool IsSafeDevicePath(const std::string& path)
{
    return path.size() > 5 && path.compare(0, 5, "/dev/") == 0 && path.find("..") == std::string::npos &&
           path.find('\0') == std::string::npos;
}

}  // namespace

CBarcodeScanner::CBarcodeScanner(int subclassType) : CVisionTool<CCaliber>(subclassType)
{
    m_params.AddText("port", "串口设备", "/dev/ttyS0");
    m_params.AddChoice("baud", "波特率", {"9600", "19200", "38400", "57600", "115200"}, 0);
    m_params.AddInt("timeout_ms", "超时(ms)", 10, 10000, 1000);
}

CBarcodeScanner::CBarcodeScanner(const CBarcodeScanner& other) : CVisionTool<CCaliber>(other), m_fd(-1) {}

bool CBarcodeScanner::Open(int /*port*/)
{
    Close();
    const ZkParamInfo* row = m_params.Find("port");
    const std::string path = row ? row->text : std::string();
    if (!IsSafeDevicePath(path))
        return false;
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    return m_fd >= 0;
}

void CBarcodeScanner::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CBarcodeScanner::Destroy(int flags)
{
    Close();
    CVisionTool<CCaliber>::Destroy(flags);
}

CBarcodeScanner::~CBarcodeScanner() { Close(); }
