// TCP free slave.
#include "CTcpFreeSlave.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

std::string PeerText(const sockaddr_in& peer)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
}

}  // namespace

CTcpFreeSlave::CTcpFreeSlave() = default;

// Runs this class's Close, which ends the receive thread before the members that Serve uses are
// destroyed.
CTcpFreeSlave::~CTcpFreeSlave()
{
    CTcpFreeSlave::Close();
}

void CTcpFreeSlave::SetListen(const std::string& address, int port)
{
    m_address = address;
    m_port = port;
}

bool CTcpFreeSlave::Open(std::string* error)
{
    // Each failure reports through error, closes m_listenFd if it is set and leaves it at -1,
    // which IsOpen reads as closed.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        if (m_listenFd >= 0) ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    };
    if (IsOpen()) return fail("already open");
    Buffer().Clear();
    sockaddr_in where{};
    where.sin_family = AF_INET;
    if (inet_pton(AF_INET, m_address.c_str(), &where.sin_addr) != 1) return fail("listen address \"" + m_address + "\" does not parse");
    if (m_port < 0 || m_port > 65535) return fail("port " + std::to_string(m_port) + " is not valid");
    where.sin_port = htons(static_cast<std::uint16_t>(m_port));
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) return fail(std::string("socket: ") + std::strerror(errno));
    const int on = 1;
    // SO_REUSEADDR lets a reopen bind the same port while an earlier connection on it still
    // lingers in TIME_WAIT.
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(m_listenFd, 4) != 0)
        return fail("cannot listen on " + m_address + ":" + std::to_string(m_port) + ": " + std::strerror(errno));
    // The eventfd is made once and kept across reopens; Close drains it but does not close it.
    if (m_wakeFd < 0) m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The receive thread starts only once the listen socket is listening, because Serve polls
    // m_listenFd from its first pass.
    StartReceiver([this] { Serve(); });
    return true;
}

int CTcpFreeSlave::BoundPort() const
{
    sockaddr_in where{};
    socklen_t size = sizeof where;
    // Reads the port the kernel assigned, so a configured port 0 can be learned after Open; 0 when
    // closed or when getsockname fails.
    if (m_listenFd < 0 || getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&where), &size) != 0) return 0;
    return ntohs(where.sin_port);
}

void CTcpFreeSlave::DropPeer()
{
    std::lock_guard<std::mutex> lock(m_peerMutex);
    DropPeerLocked();
}

// Callers hold m_peerMutex. The generation is taken after the clear, and WriteReply accepts only a
// generation equal to it, so a reply to bytes read before the drop is refused.
void CTcpFreeSlave::DropPeerLocked()
{
    if (m_peerFd < 0) return;
    ::close(m_peerFd);
    m_peerFd = -1;
    m_peerReadClosed = false;
    Buffer().Clear();  // what the peer sent goes with it
    m_peerGeneration = Buffer().Generation();
}

void CTcpFreeSlave::TakePeerLocked(int fd)
{
    // Closes any previous peer first; with none, DropPeerLocked returns at once and the clear
    // below is what empties the buffer.
    DropPeerLocked();
    m_peerFd = fd;
    m_peerReadClosed = false;
    Buffer().Clear();  // nothing of an earlier peer is read as this one's
    m_peerGeneration = Buffer().Generation();
}

void CTcpFreeSlave::Serve()
{
    // One recv takes at most the buffer's capacity.
    char chunk[ReceiveBuffer::kCapacity];
    while (!Stopping()) {
        int peer;
        bool reading;
        {
            std::lock_guard<std::mutex> lock(m_peerMutex);
            peer = m_peerFd;
            reading = peer >= 0 && !m_peerReadClosed;  // only this thread receives, so the fd stays
        }
        pollfd p[3] = {{m_wakeFd, POLLIN, 0}, {m_listenFd, POLLIN, 0}, {peer, POLLIN, 0}};
        // The one-second timeout bounds how long the loop goes without checking Stopping. A
        // half-closed peer is left out of the poll, since its fd would report end of stream on
        // every pass and spin the loop.
        if (::poll(p, reading ? 3 : 2, 1000) <= 0) continue;
        // The wake is not read here; the loop returns to the Stopping check, and Close drains the
        // eventfd after this thread has ended.
        if (p[0].revents & POLLIN) continue;  // Close is waiting for us
        if (p[1].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&from), &size, SOCK_CLOEXEC);
            // A failed accept falls through, so the current peer's bytes are still read on this
            // pass.
            if (fd >= 0) {
                const timeval sendLimit{1, 0};  // a peer that stops reading fails the reply, never blocks us
                setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
                Log(0, "free slave: peer " + PeerText(from) + (peer >= 0 ? " replaces the previous one" : " connected"));
                std::lock_guard<std::mutex> lock(m_peerMutex);
                TakePeerLocked(fd);
                continue;
            }
        }
        // POLLHUP and POLLERR are taken too, so recv reports the end or the error instead of poll
        // signalling on every pass.
        if (reading && (p[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = ::recv(peer, chunk, sizeof chunk, 0);
            if (n > 0) {
                Received(chunk, static_cast<std::size_t>(n));
            } else if (n == 0) {
                // the peer's sending side ended; it may still wait for the replies to what it sent,
                // so it stays until they are out (WriteReply) or another peer takes its place
                Log(0, "free slave: the peer ended its sending side");
                std::lock_guard<std::mutex> lock(m_peerMutex);
                m_peerReadClosed = true;
            } else if (errno != EAGAIN && errno != EINTR) {
                // Other recv errors close the peer; EAGAIN and EINTR leave it in place for the
                // next pass.
                Log(0, "free slave: the peer left");
                DropPeer();
            }
        }
    }
}

void CTcpFreeSlave::Close()
{
    if (m_listenFd < 0) return;
    // The wake action adds one to the eventfd, which ends the receive thread's poll at once
    // instead of after its timeout.
    StopReceiver([this] {
        const std::uint64_t one = 1;
        (void)!::write(m_wakeFd, &one, sizeof one);
    });
    std::uint64_t drained;
    // The eventfd is nonblocking, so this loop stops as soon as the counter reads zero, leaving no
    // stale wake for the next Open.
    while (::read(m_wakeFd, &drained, sizeof drained) > 0) {}
    DropPeer();
    ::close(m_listenFd);
    m_listenFd = -1;
}

bool CTcpFreeSlave::IsOpen() const
{
    return m_listenFd >= 0;
}

// Callers hold m_peerMutex. Loops over partial sends; a send that returns 0 or fails, including
// the one-second SO_SNDTIMEO running out, gives false with part of the data possibly sent, while
// EINTR retries.
bool CTcpFreeSlave::SendLocked(const void* data, std::size_t size)
{
    if (m_peerFd < 0) return false;
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(m_peerFd, bytes + done, size - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool CTcpFreeSlave::WriteBuffer(const void* data, std::size_t size)
{
    std::lock_guard<std::mutex> lock(m_peerMutex);  // the receive thread never replaces the peer mid-reply
    return SendLocked(data, size);
}

bool CTcpFreeSlave::WriteReply(const void* data, std::size_t size, unsigned generation)
{
    std::lock_guard<std::mutex> lock(m_peerMutex);
    if (m_peerFd < 0 || generation != m_peerGeneration) return false;  // its peer has gone
    const bool sent = SendLocked(data, size);
    // For a half-closed peer an empty buffer means no request of it is left unanswered, so it is
    // closed; a failed send closes it as well.
    if (m_peerReadClosed && (!sent || Buffer().Count() == 0)) {
        Log(0, "free slave: the peer left");  // a half-closed peer goes once its requests are answered
        DropPeerLocked();
    }
    return sent;
}

void CTcpFreeSlave::NothingToRead()
{
    std::lock_guard<std::mutex> lock(m_peerMutex);
    // The same close as in WriteReply, for the case where the reader owes no reply.
    if (m_peerFd >= 0 && m_peerReadClosed && Buffer().Count() == 0) {
        Log(0, "free slave: the peer left");
        DropPeerLocked();
    }
}
