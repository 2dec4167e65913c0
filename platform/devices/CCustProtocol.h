// The custom serial protocol: its command lists, the file that keeps them, and the link that sends them.
#pragma once

#include "CustScommCmd.h"
#include "SerialPort.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

/// The protocol file (custscomm.ptcl) is UTF-8 text: the line "custscomm.ptcl 1", then one line
/// per command, its fields separated by tabs: identifier, kind, data type, name, request, reply.
/// In request and reply "\\", "\t", "\r", "\n" and "\xHH" stand for their bytes. Lines starting
/// with "#" and empty lines are skipped. A file of a newer version, or with any line that does
/// not parse, is refused whole.
///
/// Thread: the command lists on the thread that edits them (the GUI) while the link is closed;
/// SendCmd from any thread, one transaction (request and reply) at a time.
class CCustProtocol {
public:
    CCustProtocol();
    ~CCustProtocol();
    CCustProtocol(const CCustProtocol&) = delete;
    CCustProtocol& operator=(const CCustProtocol&) = delete;

    /// Replaces the command lists with the file's; false, the lists and the file untouched and
    /// `error` set, when it cannot be read or does not parse.
    bool Read(const std::string& path, std::string* error = nullptr);
    /// Writes the lists atomically (the old file stays whole on a failure).
    bool Save(const std::string& path, std::string* error = nullptr) const;
    /// The file's text for the current lists.
    std::string ToText() const;
    /// Parses a file's text; false with `error` (naming the line) when it does not parse.
    static bool FromText(const std::string& text, std::vector<CustScommCmd>* commands, std::string* error);

    int GetCmdCount(int kind) const;
    /// The `index`-th command of `kind`; nullptr outside the list.
    const CustScommCmd* GetCmdAt(int kind, int index) const;
    /// The read (or write) command with identifier `id`, copied to `command`; false when none.
    bool IsReadable(int id, CustScommCmd* command) const;
    bool IsWritable(int id, CustScommCmd* command) const;
    /// Every command of both kinds, in file order.
    const std::vector<CustScommCmd>& Commands() const { return m_commands; }
    /// Replaces the commands of `kind`; false (nothing changed) when one fails CheckCustCommand
    /// or an identifier is used twice in the protocol.
    bool SetCommands(int kind, const std::vector<CustScommCmd>& commands, std::string* error = nullptr);

    /// Opens the line for the peer at `station`, replies awaited for `timeout`.
    bool Open(const std::string& path, const LineSettings& settings, int station, std::chrono::milliseconds timeout,
              std::string* error);
    /// Idempotent.
    void Close();
    bool IsOpen() const { return m_port.IsOpen(); }

    /// Sends `command` for `address`: a write sends `value`, a read sets it from the reply. False
    /// with the reason in `reply` (no link, time-out, a reply that does not match).
    bool SendCmd(const CustScommCmd& command, int address, double& value, std::string& reply);
    /// SendCmd of the command with identifier `id` (of `kind`); false when there is none.
    bool SendCmd2(int kind, int id, int address, double& value, std::string& error);

private:
    bool Find(int kind, int id, CustScommCmd* command) const;

    std::vector<CustScommCmd> m_commands;
    SerialPort m_port;
    int m_station = 0;
    std::chrono::milliseconds m_timeout{500};
    std::mutex m_transaction;  // guards the port's traffic: one request and its reply at a time
};

/// Bytes as the file writes them ("\\", "\t", "\r", "\n", other control bytes "\xHH"), and back;
/// false for an unknown or short escape.
std::string CustEscape(const std::string& bytes);
bool CustUnescape(const std::string& text, std::string* bytes);

/// The protocol file of a program folder: <folder>/devices/custscomm.ptcl.
std::string CustProtocolPath(const std::string& programFolder);
