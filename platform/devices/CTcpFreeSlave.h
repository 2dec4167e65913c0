// The free slave on TCP: listens on one configured address, serves one peer at a time.
#pragma once

#include "CScommFreeSlave.h"

#include <mutex>

/// Binds only the configured address (an address that does not parse fails the open and never
/// becomes the any-address), with SO_REUSEADDR. A new connection replaces the old one; both are
/// logged. Replies use MSG_NOSIGNAL: a peer that left fails the write, never raises SIGPIPE.
class CTcpFreeSlave : public CScommFreeSlave {
public:
    CTcpFreeSlave();
    ~CTcpFreeSlave() override;

    /// `address` is dotted IPv4 text, `port` 1..65535.
    void SetListen(const std::string& address, int port);
    bool Open(std::string* error) override;
    void Close() override;
    bool IsOpen() const override;
    bool WriteBuffer(const void* data, std::size_t size) override;
    /// The port actually bound (for a configured port 0 in tests); 0 when closed.
    int BoundPort() const;

private:
    void Serve();
    void DropPeer();

    std::string m_address;
    int m_port = 0;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    mutable std::mutex m_peerMutex;  // guards m_peerFd
    int m_peerFd = -1;
};
