// The free slave on TCP: listens on one configured address, serves one peer at a time.
#pragma once

#include "CScommFreeSlave.h"

#include <mutex>

/// Binds only the configured address (an address that does not parse fails the open and never
/// becomes the any-address), with SO_REUSEADDR. A new connection replaces the old one; both are
/// logged. Every change of peer (one connects, replaces another or leaves) empties the receive
/// buffer, so no peer inherits another's bytes, and a reply goes only to the peer whose request
/// it answers (WriteReply). A peer that ends its sending side (half-close) is kept until the
/// replies to what it sent are out, then closed (WriteReply, NothingToRead). Replies use MSG_NOSIGNAL: a peer that left
/// fails the write, never raises SIGPIPE.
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
    bool WriteReply(const void* data, std::size_t size, unsigned generation) override;
    void NothingToRead() override;
    /// The port actually bound (for a configured port 0 in tests); 0 when closed.
    int BoundPort() const;

private:
    void Serve();
    void DropPeer();
    void DropPeerLocked();
    void TakePeerLocked(int fd);
    bool SendLocked(const void* data, std::size_t size);

    std::string m_address;
    int m_port = 0;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    mutable std::mutex m_peerMutex;  // guards m_peerFd, m_peerGeneration, m_peerReadClosed
    int m_peerFd = -1;
    unsigned m_peerGeneration = 0;  // the buffer generation of the current peer's bytes
    bool m_peerReadClosed = false;  // the peer half-closed: it sends nothing more, awaits replies
};
