// The CBarcodeScanner tool base: an external code scanner on a serial port, without an area of its own.
#pragma once

#include "CCaliber.h"
#include "CVisionTool.h"

/// Base of the tool that reads codes from an external scanner on a serial port and has no area of its own;
/// holds its settings. Thread: as `CUCObj`.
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

protected:
    /// A copy is closed: the port belongs to the tool that opened it.
    CBarcodeScanner(const CBarcodeScanner& other);

private:
    int m_fd = -1;
};
