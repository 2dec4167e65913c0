// The CBarcodeScanner tool base: an external code scanner on a serial port, without an area of its own.
#pragma once

#include "CCaliber.h"
#include "CVisionTool.h"

#include <deque>
#include <string>

/// Base of the tool that reads codes from an external scanner on a serial port and has no area of its own;
/// reads raw 8N1 at "baud", one code per CR or LF line (lines over 4 KiB are dropped). Readings
/// count and text. Thread: as `CUCObj`.
class CBarcodeScanner : public CVisionTool<CCaliber> {
public:
    explicit CBarcodeScanner(int subclassType);
    /// Opens the port named by the "port" setting (`port` -1) for reading codes. The name must be a
    /// device path below /dev/ without "..", so a setting from a file never opens anything else.
    /// False, with the tool closed, when the name is refused or the port cannot be opened.
    bool Open(int port);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    void Destroy(int flags) override;
    ~CBarcodeScanner() override;
    /// Waits up to "timeout_ms" for a code line when none is waiting (the image is not used).
    /// Called before the UI lock is taken, so the canvas keeps painting while it waits.
    void Shot(ZkImage image) override;

protected:
    /// A copy is closed: the port belongs to the tool that opened it.
    CBarcodeScanner(const CBarcodeScanner& other);

    /// Takes the oldest unread line; -6 when the port is closed or no line came in time.
    bool InspectShot(int* code) override;

private:
    /// Reads what the port holds into lines; waits up to `waitMs` for the first bytes.
    void Pump(int waitMs);

    int m_fd = -1;
    std::string m_partial;
    bool m_dropping = false;  ///< inside a line that grew too long
    std::deque<std::string> m_lines;
};
