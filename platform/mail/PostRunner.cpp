// The sending service over libcurl's SMTP: a multi handle per agent, so a stop wakes a send at once.
#include "PostRunner.h"

#include "MailMessage.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// These are the connect limit, the whole-transfer limit, and the longest one poll waits before the
// loop checks again for a stop.
constexpr long kConnectTimeoutMs = 10000;
constexpr long kSendTimeoutMs = 60000;
constexpr int kPollSliceMs = 1000;

std::once_flag g_curlInit;
std::mutex g_defaultCaMutex;  // guards g_defaultCa
std::string g_defaultCa;

bool IsHostName(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_'))
            return false;  // no scheme, path, user part or blank can ride in with the host
    return true;
}

struct EasyCleanup {
    void operator()(CURL* c) const noexcept { curl_easy_cleanup(c); }
};

// Joins microseconds since the epoch, the process id and a per-process counter with dots, e.g.
// "1234.56.0". The counter keeps two calls in the same microsecond apart.
std::string MessageToken()
{
    static std::atomic<unsigned> serial{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    char text[80];
    std::snprintf(text, sizeof text, "%lld.%d.%u",
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()),
                  static_cast<int>(getpid()), serial.fetch_add(1));
    return text;
}

// Opens the transfer's socket as libcurl would, and notes it so a stop can cut it.
curl_socket_t OpenSocket(void* data, curlsocktype, curl_sockaddr* address)
{
    // SOCK_CLOEXEC keeps the socket out of child processes. A failed socket goes back to libcurl
    // as bad and is not recorded.
    const curl_socket_t fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd != CURL_SOCKET_BAD)
        static_cast<std::vector<curl_socket_t>*>(data)->push_back(fd);
    return fd;
}

}  // namespace

// Settings are plain members read by the sending thread. started, stopping and multi are also
// touched by pwStopService from another thread.
struct PwAgentRec {
    std::string account;
    std::string code;
    std::string server;
    int port = 0;
    int security = -1;
    std::string caFile;
    std::string lastError;
    std::string senderName;
    int flags = 0;
    CURLM* multi = nullptr;             // made by the first start, freed by pwDestroy
    std::atomic<bool> started{false};
    std::atomic<bool> stopping{false};  // set by pwStopService, seen by the sending loop
    std::mutex multiMutex;              // guards multi against a stop while it is made
    std::vector<curl_socket_t> sockets; // of the send in flight; sending thread only

    ~PwAgentRec()
    {
        if (multi)
            curl_multi_cleanup(multi);
    }

    bool Fail(std::string text)
    {
        lastError = std::move(text);
        return false;
    }
    void Configure(CURL* easy, char* errorBuffer);
    bool Perform(CURL* easy);
    bool Send(const std::string& to, const std::string& subject, const std::string& body, const std::string& file);
};

void PwAgentRec::Configure(CURL* easy, char* errorBuffer)
{
    const bool smtps = security == PW_SECURITY_SSL || (security == PW_SECURITY_NOTSET && port == 465);
    const std::string url = std::string(smtps ? "smtps://" : "smtp://") + server + ":" + std::to_string(port);
    // The error buffer lives on Send's stack and must stay valid until Perform removes the
    // transfer.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &sockets);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, kSendTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty caFile leaves libcurl's own CA bundle in place.
    if (!caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    if (security != PW_SECURITY_NONE) {
        // TLS is required before anything else: with "try" a server without STARTTLS would get
        // the code in the clear
        if (!smtps)
            curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        // Credentials go out only with TLS and only when a code was given. Type 0 always connects
        // without a login.
        if (!code.empty()) {
            curl_easy_setopt(easy, CURLOPT_USERNAME, account.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, code.c_str());
        }
    }
}

bool PwAgentRec::Perform(CURL* easy)
{
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        return Fail("cannot start the transfer");
    int running = 1;
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        // Checked first on every pass, so a stop seen after a wakeup ends the send within one
        // pass.
        if (stopping.load()) {
            // the connection goes without a QUIT: removing the transfer would otherwise wait for
            // the server's answer to it, as long as the server cares to stall
            for (curl_socket_t fd : sockets)
                shutdown(fd, SHUT_RDWR);
            curl_multi_remove_handle(multi, easy);
            return Fail("stopped");
        }
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                done = true;
            }
        // Here libcurl reports nothing running, yet no DONE message came for this handle. The loop
        // ends with a failure instead of polling forever.
        if (!done && running == 0)
            break;
        // Waits up to 1 s for socket activity or a curl_multi_wakeup, then loops to check stopping
        // again.
        if (!done)
            curl_multi_poll(multi, nullptr, 0, kPollSliceMs, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    if (!done)
        return Fail("transfer ended without an answer");
    if (result != CURLE_OK)
        return Fail(curl_easy_strerror(result));
    return true;
}

bool PwAgentRec::Send(const std::string& to, const std::string& subject, const std::string& body,
                      const std::string& file)
{
    if (!started.load() || stopping.load())
        return Fail("service not started");
    // Settings are checked here, not in pwSetOptions. The security type must be 0 to 3 and the
    // port 1 to 65535.
    if (!IsHostName(server) || port < 1 || port > 65535 || security < 0 || security > 3)
        return Fail("mail server settings invalid");
    if (!IsSingleMailAddress(to))
        return Fail("recipient invalid");
    const MailHeaderFields fields{senderName, account, to, subject, static_cast<std::int64_t>(std::time(nullptr)),
                                  MessageToken()};
    const std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
    if (!easy)
        return Fail("out of memory");
    MailMessage message;  // freed before the handle whose transfer reads it
    std::string error;
    if (!message.Attach(easy.get(), MailContent{fields, body, file, MailMessage::FileName(file)}, error))
        return Fail(error);
    // libcurl writes its detailed message here; the buffer stays empty when it has none.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Only this send's sockets get recorded, so a stop shuts nothing left from an earlier send.
    sockets.clear();
    Configure(easy.get(), errorBuffer);
    if (!Perform(easy.get())) {
        // libcurl's detail is appended after ": " to the failure text. "stopped" stays bare.
        if (errorBuffer[0] && lastError != "stopped")
            lastError += std::string(": ") + errorBuffer;
        return false;
    }
    lastError.clear();
    return true;
}

PwAgent pwCreate(const char* account, const char* code)
{
    if (!account || !IsSingleMailAddress(account))
        return nullptr;
    // Global libcurl setup runs once per process, before any handle exists.
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    auto agent = std::make_unique<PwAgentRec>();
    agent->account = account;
    agent->code = code ? code : "";
    {
        std::lock_guard<std::mutex> lock(g_defaultCaMutex);
        // The default CA is copied at creation, so a later pwSetDefaultCaFile affects only agents
        // created after it.
        agent->caFile = g_defaultCa;
    }
    return agent.release();
}

void pwSetOptions(PwAgent agent, const char* server, int port, int security)
{
    if (!agent)
        return;
    // Stored unchecked; pwSend rejects bad values with "mail server settings invalid".
    agent->server = server ? server : "";
    agent->port = port;
    agent->security = security;
}

int pwSetCaFile(PwAgent agent, const char* path)
{
    if (!agent)
        return 0;
    // Null or empty skips the check and restores the system bundle. An unreadable path returns 0
    // and keeps the previous file.
    if (path && *path && access(path, R_OK) != 0)
        return 0;
    agent->caFile = path ? path : "";
    return 1;
}

void pwSetDefaultCaFile(const char* path)
{
    std::lock_guard<std::mutex> lock(g_defaultCaMutex);
    g_defaultCa = path ? path : "";
}

int pwStartService(PwAgent agent)
{
    if (!agent)
        return 0;
    // The lock keeps pwStopService from reading multi while it is being made. A multi made by an
    // earlier start is reused.
    std::lock_guard<std::mutex> lock(agent->multiMutex);
    if (!agent->multi)
        agent->multi = curl_multi_init();
    if (!agent->multi)
        return 0;
    agent->stopping = false;
    agent->started = true;
    return 1;
}

void pwStopService(PwAgent agent)
{
    if (!agent)
        return;
    // The flags are set before the wakeup, so the woken poll already finds stopping true.
    agent->stopping = true;
    agent->started = false;
    std::lock_guard<std::mutex> lock(agent->multiMutex);
    if (agent->multi)
        curl_multi_wakeup(agent->multi);  // thread-safe: ends the poll of a send in flight
}

void pwDestroy(PwAgent& agent)
{
    // The destructor frees the multi handle; deleting a null agent does nothing.
    delete agent;
    agent = nullptr;
}

int pwSend(PwAgent agent, const char* recipient, const char* subject, const char* body, const char* attachment)
{
    if (!agent)
        return 0;
    // Nulls become empty strings. Any exception thrown while sending is reported as out of memory
    // and does not leave this function.
    try {
        return agent->Send(recipient ? recipient : "", subject ? subject : "", body ? body : "",
                           attachment ? attachment : "")
                   ? 1
                   : 0;
    } catch (...) {
        agent->lastError = "out of memory";
        return 0;
    }
}

const char* pwGetLastError(PwAgent agent) { return agent ? agent->lastError.c_str() : ""; }
const char* pwGetSenderName(PwAgent agent) { return agent ? agent->senderName.c_str() : ""; }
void pwSetSenderName(PwAgent agent, const char* name)
{
    if (agent)
        agent->senderName = name ? name : "";
}
int pwGetFlags(PwAgent agent) { return agent ? agent->flags : 0; }
void pwSetFlags(PwAgent agent, int flags)
{
    if (agent)
        agent->flags = flags;
}
