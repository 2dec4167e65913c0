// Fuzzes the mail builder through libcurl: whatever the subject, sender name, recipient, body and
// attachment name, the message holds only its own header lines and every text reads back as given.
#include "MailMessage.h"

#include <curl/curl.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Every From line must end in this account in angle brackets, and the Message-ID and the SMTP MAIL
// FROM command are checked against it or its domain.
const char kAccount[] = "alarm@fuzz.test";
// The attachment is written to this relative path once, at start-up, in the working folder, and
// every input with an attachment sends the same file.
const char kAttachmentPath[] = "fuzz_mail_attachment.bin";

// Makes a failing value readable on one line: each byte outside printable ASCII, and each
// backslash, becomes \xNN, so a byte 0x0A shows as \x0a.
std::string Shown(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7F && c != '\\' ? "%c" : "\\x%02x", c);
        out += hex;
    }
    return out;
}

// Aborting, rather than returning, makes libFuzzer record the input as a crash, with the check's
// name and the offending text on stderr.
void Check(bool ok, const char* what, const std::string& detail = std::string())
{
    if (ok)
        return;
    std::fprintf(stderr, "mail check failed: %s [%s]\n", what, Shown(detail).c_str());
    std::abort();
}

// Holds CR LF pairs and lines that start with one or two dots, then 512 more bytes; 37 is odd and
// so shares no factor with 256, so i*37 mod 256 visits every byte value twice.
std::string AttachmentBytes()
{
    std::string bytes = "\xff\xd8\xff\xe0\r\n.\r\n..line\r\n";
    for (int i = 0; i < 512; ++i)
        bytes += static_cast<char>(i * 37);
    return bytes;
}

// Length of the well-formed UTF-8 sequence at `i` (the Unicode table of well-formed byte
// sequences), 0 when there is none.
std::size_t WellFormed(const std::string& s, std::size_t i)
{
    // A byte past the end of the string never matches, so a sequence cut off by the end of the
    // text counts as ill-formed.
    auto in = [&](std::size_t k, int lo, int hi) {
        if (i + k >= s.size())
            return false;
        const int v = static_cast<unsigned char>(s[i + k]);
        return v >= lo && v <= hi;
    };
    const int c = static_cast<unsigned char>(s[i]);
    // Both trailing bytes are tested up front; the branches for one- and two-byte sequences ignore
    // them.
    const bool tail2 = in(2, 0x80, 0xBF), tail3 = in(3, 0x80, 0xBF);
    if (c <= 0x7F)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return in(1, 0x80, 0xBF) ? 2 : 0;
    if (c == 0xE0)
        return in(1, 0xA0, 0xBF) && tail2 ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
        return in(1, 0x80, 0xBF) && tail2 ? 3 : 0;
    // After 0xED the second byte may only reach 0x9F, so 0xED 0xA0 0x80 gives 0 and each of its
    // bytes is later repaired on its own.
    if (c == 0xED)
        return in(1, 0x80, 0x9F) && tail2 ? 3 : 0;
    if (c == 0xF0)
        return in(1, 0x90, 0xBF) && tail2 && tail3 ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3)
        return in(1, 0x80, 0xBF) && tail2 && tail3 ? 4 : 0;
    if (c == 0xF4)
        return in(1, 0x80, 0x8F) && tail2 && tail3 ? 4 : 0;
    return 0;
}

// What a text reads as once every byte that starts no well-formed sequence is U+FFFD.
std::string Repaired(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = WellFormed(text, i);
        out += n ? text.substr(i, n) : std::string("\xEF\xBF\xBD");
        i += n ? n : 1;
    }
    return out;
}

// Strict decoder: the length must be a multiple of 4, and '=' may stand only in the last two
// places of the last group; once a '=' is seen, any other character fails. "TQ==" traces to v =
// 19<<18 | 16<<12, so v>>16 gives 'M' and the two pads drop the other bytes.
std::optional<std::string> Base64Decode(const std::string& text)
{
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        unsigned v = 0;
        int pad = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            const std::size_t at = kAlphabet.find(c);
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++pad;
                v <<= 6;
            } else if (at == std::string::npos || c == '\0' || pad) {
                return std::nullopt;
            } else {
                v = (v << 6) | static_cast<unsigned>(at);
            }
        }
        out += static_cast<char>(v >> 16);
        if (pad < 2)
            out += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1)
            out += static_cast<char>(v & 0xFF);
    }
    return out;
}

// Always yields at least one part: an empty text gives one empty part, and a separator at the very
// end gives an empty last part.
std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// A header value as a reader sees it: a run of encoded words decoded and joined, or the value
// as it stands when it holds no "=?" (a plain value never does).
std::string Decoded(const std::string& value)
{
    if (value.find("=?") == std::string::npos)
        return value;
    std::string text;
    for (const std::string& word : Split(value, " ")) {
        // Each word must be "=?UTF-8?B?", some base64 and "?=", with 13 to 75 characters, the
        // limit on an encoded word in RFC 2047.
        Check(word.size() <= 75 && word.size() > 12 && word.compare(0, 10, "=?UTF-8?B?") == 0 &&
                  word.compare(word.size() - 2, 2, "?=") == 0,
              "a value with =? is a run of encoded words", value);
        const std::optional<std::string> bytes = Base64Decode(word.substr(10, word.size() - 12));
        Check(bytes.has_value(), "encoded word in base64", word);
        // Words are joined with no space, because white space between adjacent encoded words is
        // not part of the text.
        text += *bytes;
    }
    return text;
}

bool IsPlainAscii(const std::string& text, const std::string& forbidden)
{
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E || forbidden.find(static_cast<char>(c)) != std::string::npos)
            return false;
    return true;
}

// A text that came back from a header: decoded words give the repaired input; a plain value is
// the input itself, which then holds nothing that could change the header's meaning.
void CheckText(const std::string& value, const std::string& input, const std::string& forbidden, const char* what)
{
    if (value.find("=?") != std::string::npos) {
        // The builder may replace ill-formed UTF-8, so the decoded text is compared with the
        // repaired input, not with the raw bytes.
        Check(Decoded(value) == Repaired(input), what, value);
        return;
    }
    Check(value == input, what, value);
    // A value sent as it stands must hold no control byte, which could break the line, and none of
    // the caller's special characters.
    Check(IsPlainAscii(input, forbidden), what, input);
}

using Fields = std::multimap<std::string, std::string>;

// The header block's fields, names in lower case, values unfolded.
Fields HeaderFields(const std::string& block)
{
    Fields fields;
    Fields::iterator last = fields.end();
    for (const std::string& line : Split(block, "\r\n")) {
        // 998 characters is the RFC 5322 limit on a line, not counting its CR LF.
        Check(line.size() <= 998, "a header line within 998 characters", line);
        if (!line.empty() && line[0] == ' ') {
            Check(last != fields.end(), "a continuation follows a field", line);
            // Unfolding drops only the CR LF, so the leading space of the continuation stays in
            // the value.
            last->second += line;
            continue;
        }
        const std::size_t colon = line.find(": ");
        Check(colon != std::string::npos && colon > 0, "a field line has a name", line);
        std::string name = line.substr(0, colon);
        for (char& c : name) {
            Check((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-', "a field name", line);
            // OR-ing with 0x20 lowercases A to Z and leaves '-' (0x2D) and lower-case letters as
            // they are.
            c = static_cast<char>(c | 0x20);
        }
        last = fields.emplace(name, line.substr(colon + 2));
    }
    return fields;
}

std::string One(const Fields& fields, const char* name, const std::string& block)
{
    // Fails both when the field is missing and when it appears more than once.
    Check(fields.count(name) == 1, name, block);
    return fields.find(name)->second;
}

void CheckNames(const Fields& fields, const std::vector<std::string>& names, const std::string& block)
{
    std::vector<std::string> seen;
    // A multimap iterates in key order, so `seen` is already sorted; any extra, missing or
    // repeated name makes the two vectors differ.
    for (const auto& field : fields)
        seen.push_back(field.first);
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    Check(seen == expected, "exactly the expected header fields", block);
}

struct Input {
    std::string subject, senderName, recipient, body, attachmentName;
    bool attachment = false;
};

// One part of the multipart body: its fields and its base64 content decoded.
std::string PartContent(const std::string& part, Fields& fields)
{
    const std::size_t end = part.find("\r\n\r\n");
    Check(end != std::string::npos, "a part has a header block", part);
    fields = HeaderFields(part.substr(0, end));
    Check(One(fields, "content-transfer-encoding", part) == "base64", "parts in base64", part);
    std::string base64;
    for (const std::string& line : Split(part.substr(end + 4), "\r\n")) {
        // 76 characters is the MIME limit on a line of base64.
        Check(line.size() <= 76, "base64 lines of 76", line);
        base64 += line;
    }
    const std::optional<std::string> bytes = Base64Decode(base64);
    Check(bytes.has_value(), "a part decodes", base64);
    return *bytes;
}

void CheckMessage(const std::string& message, const Input& in)
{
    // Any bare CR or bare LF, which could start a new header line or end the header block, aborts
    // the run.
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\r')
            Check(i + 1 < message.size() && message[i + 1] == '\n', "CR only before LF", message);
        if (message[i] == '\n')
            Check(i > 0 && message[i - 1] == '\r', "LF only after CR", message);
    }
    const std::size_t end = message.find("\r\n\r\n");
    Check(end != std::string::npos, "a header block", message);
    const std::string block = message.substr(0, end);
    const Fields fields = HeaderFields(block);
    // Exactly these seven fields, each once: nothing drawn from the input may add a field or split
    // one.
    CheckNames(fields, {"from", "to", "subject", "date", "message-id", "content-type", "mime-version"}, block);

    const std::string from = One(fields, "from", block);
    const std::string address = std::string("<") + kAccount + ">";
    if (in.senderName.empty()) {
        Check(from == address, "From without a name", from);
    } else {
        // The name, a single space and then the address; the size test leaves at least one
        // character for the name.
        Check(from.size() > address.size() + 1 && from.compare(from.size() - address.size() - 1, std::string::npos,
                                                              " " + address) == 0,
              "From ends with the account", from);
        // These are the RFC 5322 special characters, which a display name sent as it stands may
        // not hold.
        CheckText(from.substr(0, from.size() - address.size() - 1), in.senderName, "()<>[]:;@\\,\"", "sender name");
    }
    Check(One(fields, "to", block) == "<" + in.recipient + ">", "To is the recipient alone", block);
    CheckText(One(fields, "subject", block), in.subject, "", "subject");
    const std::string id = One(fields, "message-id", block);
    // "@fuzz.test>" has 11 characters; a size above 12 leaves at least one character between it
    // and the '<'.
    Check(id.size() > 12 && id.front() == '<' && id.compare(id.size() - 11, 11, "@fuzz.test>") == 0, "Message-ID", id);

    const std::string type = One(fields, "content-type", block);
    const std::string prefix = "multipart/mixed; boundary=";
    Check(type.compare(0, prefix.size(), prefix) == 0, "a multipart mail", type);
    const std::string boundary = type.substr(prefix.size());
    // The boundary follows "boundary=" with no quotes, so it may hold neither spaces nor quotes.
    Check(IsPlainAscii(boundary, " \"") && !boundary.empty(), "a plain boundary", boundary);

    const std::string body = message.substr(end + 4);
    // The closing CR LF is there because SmtpSink appends one to every line it stores, the last
    // included.
    const std::string close = "\r\n--" + boundary + "--\r\n";
    Check(body.size() >= close.size() && body.compare(body.size() - close.size(), close.size(), close) == 0,
          "the body ends with the closing boundary", body);
    const std::string open = "--" + boundary + "\r\n";
    Check(body.compare(0, open.size(), open) == 0, "the body opens with the boundary", body);
    const std::vector<std::string> parts =
        Split(body.substr(open.size(), body.size() - open.size() - close.size()), "\r\n" + open);
    Check(parts.size() == (in.attachment ? 2u : 1u), "one part per text and file", body);

    Fields text;
    Check(PartContent(parts[0], text) == in.body, "the body comes back byte for byte", parts[0]);
    CheckNames(text, {"content-type", "content-transfer-encoding"}, parts[0]);
    Check(One(text, "content-type", parts[0]) == "text/plain; charset=UTF-8", "the body's type", parts[0]);
    if (!in.attachment)
        return;
    Fields file;
    // The attachment comes back exactly as AttachmentBytes made it, since both sides call the same
    // function.
    Check(PartContent(parts[1], file) == AttachmentBytes(), "the file comes back byte for byte", parts[1]);
    if (in.attachmentName.empty()) {
        CheckNames(file, {"content-type", "content-transfer-encoding"}, parts[1]);
        return;
    }
    CheckNames(file, {"content-type", "content-transfer-encoding", "content-disposition"}, parts[1]);
    const std::string disposition = One(file, "content-disposition", parts[1]);
    const std::string lead = "attachment; filename=\"";
    // The length test keeps the closing quote from being the opening one: "attachment;
    // filename=\"" has 22 characters.
    Check(disposition.size() > lead.size() && disposition.compare(0, lead.size(), lead) == 0 &&
              disposition.back() == '"',
          "a quoted file name", disposition);
    const std::string quoted = disposition.substr(lead.size(), disposition.size() - lead.size() - 1);
    // With no quote or backslash inside, the quoted string needs no unescaping, so its text can be
    // compared directly.
    Check(quoted.find_first_of("\"\\") == std::string::npos, "nothing to unquote in the name", quoted);
    CheckText(quoted, in.attachmentName, "\"\\", "attachment name");
}

// An SMTP server on one connection: answers every command and keeps what it was sent.
struct SmtpSink {
    // Set by the serving thread once it accepts the connection; read by the main thread only after
    // join.
    int fd = -1;
    std::vector<std::string> commands;
    std::string data;
    bool dataDone = false;

    void Reply(const char* text) const
    {
        const std::string line = std::string(text) + "\r\n";
        Check(write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()), "server write");
    }
    // Replies "250" to every command other than DATA and QUIT. In DATA mode it undoes SMTP
    // dot-stuffing, stores each line with CR LF, and treats a line of only "." as the end.
    void Serve()
    {
        Reply("220 fuzz ESMTP");
        std::string buffer;
        bool inData = false;
        char chunk[65536];
        // Reads until the client closes; a QUIT returns at once, while bytes read after it are
        // never examined.
        for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) {
            buffer.append(chunk, static_cast<std::size_t>(n));
            for (std::size_t at; (at = buffer.find("\r\n")) != std::string::npos; buffer.erase(0, at + 2)) {
                const std::string line = buffer.substr(0, at);
                if (inData) {
                    if (line == ".") {
                        inData = false;
                        dataDone = true;
                        Reply("250 queued");
                    } else {
                        data += (line.compare(0, 1, ".") == 0 ? line.substr(1) : line) + "\r\n";
                    }
                    continue;
                }
                commands.push_back(line);
                if (line == "DATA") {
                    inData = true;
                    Reply("354 go ahead");
                } else if (line == "QUIT") {
                    Reply("221 bye");
                    return;
                } else {
                    Reply("250 fuzz");
                }
            }
        }
        // Leftover bytes would mean a line without CR LF, and an open DATA would mean the message
        // was never ended.
        Check(buffer.empty() && !inData, "the client ended on a line end", buffer);
    }
};

// The listening socket the server's connections come from: a Unix socket in the working folder.
struct Listener {
    std::string path;
    int fd = -1;
};
// Filled in by LLVMFuzzerInitialize and used by every run's SendAndCheck.
Listener g_listener;

// Sends the built mail to a SmtpSink through libcurl's own SMTP client.
void SendAndCheck(CURL* easy, const Input& in)
{
    SmtpSink server;
    curl_easy_setopt(easy, CURLOPT_URL, "smtp://localhost/fuzz.test");
    // The host in the URL is only a name: libcurl connects through the Unix socket at this path.
    curl_easy_setopt(easy, CURLOPT_UNIX_SOCKET_PATH, g_listener.path.c_str());
    // Keeps libcurl from using signals for its timeout while the server thread runs in the same
    // process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Bounds a stalled exchange, so a hang becomes a failed transfer and aborts through the check
    // below.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 4000L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);  // QUIT at the end of the transfer
    if (std::getenv("FUZZ_MAIL_VERBOSE"))  // libcurl's side of the talk, for reading a finding
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    // The server must run on its own thread, because curl_easy_perform blocks until the exchange
    // is over.
    std::thread serving([&server] {
        server.fd = accept4(g_listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (server.fd >= 0)
            server.Serve();
    });
    const CURLcode result = curl_easy_perform(easy);
    Check(result == CURLE_OK, curl_easy_strerror(result));  // a built mail always goes out
    // Joining before the server's fields are read is what makes reading them after the transfer
    // sound.
    serving.join();
    if (server.fd >= 0)
        close(server.fd);
    Check(server.dataDone, "the mail was delivered");

    // A single RCPT TO with exactly the recipient: input must not be able to add recipients or
    // change the envelope sender.
    Check(server.commands.size() >= 4 && server.commands[0].compare(0, 5, "EHLO ") == 0 &&
              server.commands[1] == std::string("MAIL FROM:<") + kAccount + ">" &&
              server.commands[2] == "RCPT TO:<" + in.recipient + ">" && server.commands[3] == "DATA",
          "the envelope names the account and the recipient alone",
          server.commands.size() > 2 ? server.commands[2] : std::string());
    // QUIT may be missing if the server stored the commands before libcurl sent it.
    Check(server.commands.size() == 4 || (server.commands.size() == 5 && server.commands[4] == "QUIT"),
          "no further command", server.commands.back());
    CheckMessage(server.data, in);
}

// Only letters, digits and dots, except for the first '@', so a second '@' fails; "a@b" passes,
// while "@b", "a@" and anything over 254 characters do not.
bool LooksLikeAPlainAddress(const std::string& text)
{
    const std::size_t at = text.find('@');
    if (at == 0 || at == std::string::npos || at + 1 >= text.size() || text.size() > 254)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || i == at))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Written once per process, so each run reads the same file without making it again.
    std::ofstream(kAttachmentPath, std::ios::binary) << AttachmentBytes();
    // The pid in the name lets parallel fuzzing processes in one folder use separate sockets; a
    // leftover file from an earlier run is unlinked first, or bind would fail.
    g_listener.path = "fuzz_mail." + std::to_string(getpid()) + ".sock";
    unlink(g_listener.path.c_str());
    g_listener.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", g_listener.path.c_str());
    // A backlog of 4 is ample: each run opens one connection and serves it before the next run
    // starts.
    Check(bind(g_listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              listen(g_listener.fd, 4) == 0,
          "a listening socket", g_listener.path);
    // Removes the socket file when the process exits normally.
    std::atexit([] { unlink(g_listener.path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    Input in;
    // The order of these calls fixes how input bytes map to fields; the body takes whatever is
    // left.
    in.attachment = provider.ConsumeBool();
    in.subject = provider.ConsumeRandomLengthString(4000);
    in.senderName = provider.ConsumeRandomLengthString(400);
    in.recipient = provider.ConsumeRandomLengthString(400);
    in.attachmentName = provider.ConsumeRandomLengthString(400);
    in.body = provider.ConsumeRemainingBytesAsString();

    // A fresh handle per input, so no option set for one run carries over to the next; the
    // unique_ptr cleans it up on every return path.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    Check(easy != nullptr, "curl_easy_init");
    const MailHeaderFields fields{in.senderName, kAccount, in.recipient, in.subject, 1700000000, "fuzz.1"};
    // An empty path means no attachment; the name is passed on even when there is no file.
    MailContent content{fields, in.body, in.attachment ? kAttachmentPath : "", in.attachmentName};
    std::string error;
    MailMessage message;
    const bool built = message.Attach(easy.get(), content, error);
    if (!built) {
        // A refusal is allowed only for recipients outside the plain letters-digits-dots form, and
        // it must set a reason.
        Check(!LooksLikeAPlainAddress(in.recipient), "a plain address is accepted", in.recipient);
        Check(!error.empty(), "a refusal says why");
        return 0;
    }
    // Anything the builder accepts must be printable ASCII with no space, comma, angle bracket or
    // quote, and must contain an '@'.
    Check(IsPlainAscii(in.recipient, " ,<>\"") && in.recipient.find('@') != std::string::npos,
          "only a single plain address is accepted", in.recipient);
    SendAndCheck(easy.get(), in);
    return 0;
}
