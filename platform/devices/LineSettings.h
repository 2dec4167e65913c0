// The line settings of a serial port and their check before a port is opened.
#pragma once

#include <string>

/// Parity codes as the settings file stores them.
enum class SerialParity { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };

/// A serial line: baud in bits per second (any rate, set exactly), data bits 5..8, parity
/// 0..4 (SerialParity), stop bits 0 one, 1 one and a half (sent as two), 2 two.
struct LineSettings {
    int baud = 9600;
    int dataBits = 8;
    int parity = 0;
    int stopBits = 0;
};

/// Empty when the settings can be set on a Linux serial line, else why not (a baud of 0 or
/// below, data bits outside 5..8, an unknown parity or stop-bits code).
std::string CheckLineSettings(const LineSettings& settings);

/// The termios c_cflag bits for the size, parity and stop bits of `settings`.
unsigned LineControlFlags(const LineSettings& settings);

/// Sets raw mode and the line settings on a tty fd, the rate through termios2 so that any baud
/// is set exactly. Reads them back: false with `error` set when the driver did not take them.
bool ApplyLineSettings(int fd, const LineSettings& settings, std::string* error);

/// The output rate the driver holds for a tty fd; -1 when it cannot be read.
int ReadLineBaud(int fd);
