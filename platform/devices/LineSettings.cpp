// Line settings over termios2: exact rates with BOTHER, mark and space parity with CMSPAR.
// <asm/termbits.h> clashes with glibc's <termios.h>, so this file includes only the kernel's.
#include "LineSettings.h"

#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>

std::string CheckLineSettings(const LineSettings& s)
{
    if (s.baud <= 0) return "baud rate " + std::to_string(s.baud) + " is not valid";
    if (s.dataBits < 5 || s.dataBits > 8)
        return "data bits " + std::to_string(s.dataBits) + " cannot be set on a Linux serial line";
    if (s.parity < 0 || s.parity > 4) return "parity code " + std::to_string(s.parity) + " is not valid";
    if (s.stopBits < 0 || s.stopBits > 2) return "stop-bits code " + std::to_string(s.stopBits) + " is not valid";
    return {};
}

namespace {

tcflag_t SizeFlag(int dataBits)
{
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

tcflag_t ParityFlags(int parity)
{
    switch (static_cast<SerialParity>(parity)) {
    case SerialParity::Odd: return PARENB | PARODD;
    case SerialParity::Even: return PARENB;
    case SerialParity::Mark: return PARENB | CMSPAR | PARODD;
    case SerialParity::Space: return PARENB | CMSPAR;
    default: return 0;
    }
}

}  // namespace

unsigned LineControlFlags(const LineSettings& s)
{
    // 1.5 stop bits go out as two, which a receiver set for 1 or 1.5 accepts
    return SizeFlag(s.dataBits) | ParityFlags(s.parity) | (s.stopBits != 0 ? CSTOPB : 0);
}

bool ApplyLineSettings(int fd, const LineSettings& s, std::string* error)
{
    const std::string bad = CheckLineSettings(s);
    if (!bad.empty()) {
        if (error) *error = bad;
        return false;
    }
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) {
        if (error) *error = std::string("cannot read the line settings: ") + std::strerror(errno);
        return false;
    }
    tio.c_iflag = s.parity != 0 ? INPCK : IGNPAR;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    tio.c_cflag = CREAD | CLOCAL | BOTHER | LineControlFlags(s);
    tio.c_ispeed = static_cast<speed_t>(s.baud);
    tio.c_ospeed = static_cast<speed_t>(s.baud);
    std::memset(tio.c_cc, 0, sizeof tio.c_cc);  // VMIN 0, VTIME 0: reads wait in poll(), never in read()
    if (ioctl(fd, TCSETS2, &tio) != 0) {
        if (error) *error = std::string("cannot set the line settings: ") + std::strerror(errno);
        return false;
    }
    struct termios2 back {};
    // Only the rate is read back: a pty forces 8 data bits without parity, a real line keeps them.
    if (ioctl(fd, TCGETS2, &back) != 0 || back.c_ospeed != tio.c_ospeed) {
        if (error) *error = "the driver did not take baud " + std::to_string(s.baud);
        return false;
    }
    return true;
}

int ReadLineBaud(int fd)
{
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) return -1;
    return static_cast<int>(tio.c_ospeed);
}
