// The settings the external-control option pages edit: their load, restore and save, without widgets.
#pragma once

#include <QString>

/// The serial parameters the pages share: stop bits 0 one, 1 one and a half, 2 two; parity 0 none,
/// 1 odd, 2 even, 3 mark, 4 space.
struct SerialRecord {
    int portIndex = 0;
    int baud = 9600;
    int dataBits = 8;
    int stopBits = 1;
    int parity = 0;
};

/// The TCP free slave's listen address. `reconnect` is edited by the network dialog only and
/// stored nowhere.
struct NetworkRecord {
    QString address;
    int port = 1001;
    int reconnect = 0;
};

/// The general keys of [IOMODULE] on the tab. Thread: GUI.
struct DevCommOptions {
    int kind = 0;
    int timeoutMs = 1000;
    int outputResult = 0;
    int fallingEdge = 0;
    int moduleAddress = 0;
    int pulseMs = 300;
    int motionInput = 0;
    SerialRecord serial;
    NetworkRecord network;

    /// Reads the keys with the page defaults.
    void Load();
    /// The restore values; the network record is kept. Nothing is written.
    void Restore();
    /// Writes the keys; the pulse length at most 1500 ms.
    void SaveGeneral() const;
    /// The keys written after the sub-pages' saves.
    void SaveFlags() const;
};

/// The Modbus RTU sub-page's keys; a code of -1 stands for no selection.
struct ModbusPageOptions {
    int readCode = 1;
    int triggerType = 0;
    int triggerAddress = 0;
    int writeCode = 1;
    int resultType = 0;
    int resultAddress = 0;

    void Load();
    void Restore();
    void Save() const;
};

/// The custom-protocol sub-page's keys; an identifier of -1 stands for no selection.
struct CustPageOptions {
    int readId = 1;
    int triggerAddress = 0;
    int writeId = 1;
    int resultAddress = 0;

    void Load();
    void Save() const;
};

/// The free-slave sub-page's [SLAVECOMM] keys.
struct SlavePageOptions {
    QString request;
    QString response;
    int delimiter = 0;

    void Load();
    void Save() const;
};

/// Which controls of the tab show and which are enabled for a device kind.
struct DevCommLayout {
    bool portCombo = false;
    bool portLabel = false;
    bool portButton = false;
    QString portLabelText;
    bool modbusPage = false;
    bool custPage = false;
    bool slavePage = false;
    bool motionInput = false;
    bool ioBoxes = false;
    bool pulseEnabled = false;
    bool outputEnabled = false;
    bool fallingEnabled = false;
    bool addressEnabled = false;
    bool timeoutEnabled = false;
};
DevCommLayout LayoutForKind(int kind);

/// Four decimal fields of 0 to 255 joined by dots, without blanks, signs or leading zeros
/// ("0.0.0.0" included; "192.168.1", "300.1.1.1", "010.0.0.1" not).
bool IsDottedAddress(const QString& text);
/// Bytes as upper-case hex pairs separated by one blank ("41 0D 80"); empty for none.
QString HexDump(const QByteArray& bytes);
/// The most GBK bytes of `request` and `response` the run reads (its 129-byte buffers).
inline constexpr int kSlaveTextBytes = 128;
/// `text` cut to kSlaveTextBytes GBK bytes on a whole character, so what is stored is what the
/// run matches and sends.
QString CutToSlaveText(const QString& text);
/// A command line of the free-slave test in GBK, as the run speaks: trimmed, then CR, LF or CR LF
/// by the delimiter; empty when only blanks were typed.
QByteArray SlaveTestLine(const QString& command, int delimiter);
