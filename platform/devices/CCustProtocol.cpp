// The custom protocol's file, command lists and transactions.
#include "CCustProtocol.h"

#include "ReplaceFile.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// The first token of the header line; FromText looks for it and ToText writes it.
constexpr const char* kHeader = "custscomm.ptcl";
// Highest version FromText accepts; it refuses versions below 1 or above this.
constexpr int kVersion = 1;

// Upper and lower case hex digits are accepted; -1 marks any other character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The whole text must be an integer: "12 ", " 12" and "" fail. std::from_chars takes a leading '-'
// but not '+'.
bool ParseInt(const std::string& text, int* value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Every tab splits, so "a\t\tb" gives three fields, the middle one empty, and a line without tabs
// gives one field.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// Exactly six fields are required. The name is taken as it stands, while request and reply are
// unescaped. CheckCustCommand's empty message means the command is valid.
bool ParseCommand(const std::string& line, CustScommCmd* command, std::string* why)
{
    const std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() != 6) {
        *why = "expected 6 fields";
        return false;
    }
    if (!ParseInt(fields[0], &command->id) || !ParseInt(fields[1], &command->kind) ||
        !ParseInt(fields[2], &command->dataType)) {
        *why = "identifier, kind and data type must be integers";
        return false;
    }
    command->name = fields[3];
    if (!CustUnescape(fields[4], &command->request) || !CustUnescape(fields[5], &command->reply)) {
        *why = "bad escape";
        return false;
    }
    *why = CheckCustCommand(*command);
    return why->empty();
}

// Identifiers are checked over every command passed in, so one identifier cannot serve a read and
// a write command together. `error` may be null.
bool UniqueIds(const std::vector<CustScommCmd>& commands, std::string* error)
{
    std::set<int> ids;
    for (const CustScommCmd& command : commands)
        if (!ids.insert(command.id).second) {
            if (error) *error = "identifier " + std::to_string(command.id) + " is used twice";
            return false;
        }
    return true;
}

}  // namespace

// Backslashes are doubled so that every escape CustUnescape meets is unambiguous. Bytes from 0x80
// up pass unchanged, so UTF-8 text stays readable; byte 0x02 becomes "\x02".
std::string CustEscape(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else out += static_cast<char>(c);
    }
    return out;
}

// On failure `bytes` keeps what was decoded so far; callers use it only on success.
bool CustUnescape(const std::string& text, std::string* bytes)
{
    bytes->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            *bytes += text[i];
            continue;
        }
        // A backslash at the very end of the text is a short escape.
        if (++i >= text.size()) return false;
        switch (text[i]) {
        case '\\': *bytes += '\\'; break;
        case 't': *bytes += '\t'; break;
        case 'r': *bytes += '\r'; break;
        case 'n': *bytes += '\n'; break;
        case 'x': {
            // "\x" needs two hex digits after it: "\x41" gives one byte, while "\x4" at the end or
            // "\x4G" fails.
            const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0) return false;
            *bytes += static_cast<char>(high * 16 + low);
            // Skips both digits; the loop's ++i then moves past the second.
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

std::string CustProtocolPath(const std::string& programFolder) { return programFolder + "/devices/custscomm.ptcl"; }

CCustProtocol::CCustProtocol() = default;

CCustProtocol::~CCustProtocol() { Close(); }

// The header must be the first line, before any comment. `number` counts every line, header and
// comments included, so error messages name the file's own line. `commands` is written only on
// success.
bool CCustProtocol::FromText(const std::string& text, std::vector<CustScommCmd>* commands, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool header = false;
    std::vector<CustScommCmd> parsed;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // Strips the carriage return of CRLF files; Read opens in binary mode, so it arrives here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!header) {
            const std::string prefix = std::string(kHeader) + ' ';
            int version = 0;
            if (line.compare(0, prefix.size(), prefix) != 0 || !ParseInt(line.substr(prefix.size()), &version))
                return fail("not a protocol file");
            if (version < 1 || version > kVersion) return fail("version " + std::to_string(version) + " is not known");
            header = true;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        CustScommCmd command;
        std::string why;
        if (!ParseCommand(line, &command, &why)) return fail(why);
        parsed.push_back(command);
    }
    if (!header) return fail("empty file");
    std::string why;
    if (!UniqueIds(parsed, &why)) return fail(why);
    *commands = std::move(parsed);
    return true;
}

// The second line is a comment that FromText skips. Commands are written in `m_commands` order,
// request and reply escaped, so FromText reads back the same lists.
std::string CCustProtocol::ToText() const
{
    std::string out = std::string(kHeader) + ' ' + std::to_string(kVersion) + '\n';
    out += "# identifier\tkind (1 read, 2 write)\tdata type\tname\trequest\treply\n";
    for (const CustScommCmd& c : m_commands)
        out += std::to_string(c.id) + '\t' + std::to_string(c.kind) + '\t' + std::to_string(c.dataType) + '\t' +
               c.name + '\t' + CustEscape(c.request) + '\t' + CustEscape(c.reply) + '\n';
    return out;
}

bool CCustProtocol::Read(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<CustScommCmd> commands;
    // `m_commands` changes only after the whole text has parsed.
    if (!FromText(text.str(), &commands, error)) return false;
    m_commands = std::move(commands);
    return true;
}

bool CCustProtocol::Save(const std::string& path, std::string* error) const
{
    if (ReplaceFile(path, ToText())) return true;
    if (error) *error = "cannot write " + path;
    return false;
}

int CCustProtocol::GetCmdCount(int kind) const
{
    int count = 0;
    // Each match adds the bool comparison, 1 or 0.
    for (const CustScommCmd& c : m_commands) count += c.kind == kind;
    return count;
}

const CustScommCmd* CCustProtocol::GetCmdAt(int kind, int index) const
{
    for (const CustScommCmd& c : m_commands)
        if (c.kind == kind && index-- == 0) return &c;
    return nullptr;
}

bool CCustProtocol::Find(int kind, int id, CustScommCmd* command) const
{
    for (const CustScommCmd& c : m_commands)
        if (c.kind == kind && c.id == id) {
            if (command) *command = c;
            return true;
        }
    return false;
}

bool CCustProtocol::IsReadable(int id, CustScommCmd* command) const { return Find(kCustReadCommand, id, command); }
bool CCustProtocol::IsWritable(int id, CustScommCmd* command) const { return Find(kCustWriteCommand, id, command); }

bool CCustProtocol::SetCommands(int kind, const std::vector<CustScommCmd>& commands, std::string* error)
{
    // Commands of the other kind keep their order and the new ones are appended after them, so
    // after saving, this kind's lines follow the other's.
    std::vector<CustScommCmd> merged;
    for (const CustScommCmd& c : m_commands)
        if (c.kind != kind) merged.push_back(c);
    for (CustScommCmd c : commands) {
        // The kind is forced onto each copy, so callers may pass commands whose own kind is unset.
        c.kind = kind;
        const std::string why = CheckCustCommand(c);
        if (!why.empty()) {
            if (error) *error = c.name + ": " + why;
            return false;
        }
        merged.push_back(c);
    }
    // Checked on the merged list, so a new identifier that clashes with the other kind fails too.
    if (!UniqueIds(merged, error)) return false;
    m_commands = std::move(merged);
    return true;
}

bool CCustProtocol::Open(const std::string& path, const LineSettings& settings, int station,
                         std::chrono::milliseconds timeout, std::string* error)
{
    // Close waits for a running transaction before the station, time-out and port change.
    Close();
    std::lock_guard<std::mutex> lock(m_transaction);
    m_station = station;
    m_timeout = timeout;
    return m_port.Open(path, settings, error);
}

void CCustProtocol::Close()
{
    // Wakes a read blocked inside SendCmd, so the lock can be taken without waiting out that
    // transaction's time-out.
    m_port.Wake();
    std::lock_guard<std::mutex> lock(m_transaction);
    m_port.Close();
}

bool CCustProtocol::SendCmd(const CustScommCmd& command, int address, double& value, std::string& reply)
{
    std::lock_guard<std::mutex> lock(m_transaction);
    if (!m_port.IsOpen()) {
        reply = "端口未打开";
        return false;
    }
    if (!CheckCustCommand(command).empty()) {
        reply = "指令格式错误";
        return false;
    }
    using Clock = std::chrono::steady_clock;
    // The reply wait shares this deadline with the write, so a slow write shortens it.
    const auto deadline = Clock::now() + m_timeout;
    // A late reply to an earlier request must not answer this one.
    m_port.FlushInput();  // a late reply to an earlier request must not answer this one
    const std::string request = FormatCustRequest(command, m_station, address, value);
    if (!m_port.Write(request.data(), request.size(), m_timeout)) {
        reply = "指令发送失败";
        return false;
    }
    // Without a reply pattern the command succeeds once written, and `value` stays unchanged.
    if (command.reply.empty()) return true;
    std::string received;
    for (;;) {
        double parsed = 0;
        // The whole accumulated buffer is matched again on every pass, the first time while it is
        // still empty.
        const ReplyMatch match = MatchCustReply(command.reply, m_station, address, received, &parsed);
        if (match == ReplyMatch::Complete) {
            if (command.kind == kCustReadCommand) value = parsed;
            return true;
        }
        if (match == ReplyMatch::Mismatch) {
            reply = "应答不符";
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        char buffer[256];
        // Once the deadline has passed no read is made, and n = 0 leads to the time-out check.
        const int n = left.count() > 0 ? m_port.Read(buffer, sizeof buffer, left) : 0;
        if (n < 0) {
            reply = "端口读取错误";
            return false;
        }
        // A read that returns nothing before the deadline loops and waits for the rest.
        if (n == 0 && Clock::now() >= deadline) {
            reply = "超时无应答";
            return false;
        }
        received.append(buffer, static_cast<std::size_t>(std::max(n, 0)));
        // A peer that keeps sending partial data that never matches is stopped at 4096 bytes, so
        // the buffer cannot grow without bound.
        if (received.size() > 4096) {
            reply = "应答不符";
            return false;
        }
    }
}

bool CCustProtocol::SendCmd2(int kind, int id, int address, double& value, std::string& error)
{
    CustScommCmd command;
    if (!Find(kind, id, &command)) {
        error = "无此指令: " + std::to_string(id);
        return false;
    }
    // SendCmd puts its reason into `error` on failure.
    return SendCmd(command, address, value, error);
}
