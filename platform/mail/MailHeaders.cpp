// Header lines of an outgoing mail; every text that is not plain ASCII goes out as encoded words.
#include "MailHeaders.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace {

// 45 bytes give 60 base64 characters; with "=?UTF-8?B?" (10) and "?=" (2), a word is 72 long.
constexpr std::size_t kWordBytes = 45;       // 60 base64 characters: a word of 72 with its frame
constexpr std::size_t kPlainLimit = 900;     // longer texts are encoded, which folds them
constexpr std::size_t kAddressLimit = 254;

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Full triples are encoded first, then a tail of 1 or 2 bytes is padded. "M" gives TQ== and "Ma"
// gives TWE=.
std::string Base64(const std::string& bytes)
{
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Length of the UTF-8 sequence at `i`, 0 when it is not a valid one.
std::size_t SequenceLength(const std::string& s, std::size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte decides the length: below 0x80 gives 1, 110xxxxx gives 2, 1110xxxx gives 3,
    // 11110xxx gives 4. A continuation byte or 0xF8 and above gives 0, as does a sequence cut off
    // by the text end.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
            return 0;
    if (n == 2 && c < 0xC2)
        return 0;  // overlong
    // For n of 2 to 4, i+1 was already checked to be in range; the guard only keeps the index
    // valid when n is 1. For example, E0 80 80 is overlong and ED A0 80 is a surrogate.
    const unsigned char c1 = static_cast<unsigned char>(s[i + 1 < s.size() ? i + 1 : i]);
    if ((n == 3 && c == 0xE0 && c1 < 0xA0) || (n == 3 && c == 0xED && c1 >= 0xA0) ||
        (n == 4 && c == 0xF0 && c1 < 0x90) || (n == 4 && (c > 0xF4 || (c == 0xF4 && c1 >= 0x90))))
        return 0;  // overlong, surrogate or beyond U+10FFFF
    return n;
}

// The characters of a valid UTF-8 text, each as its byte sequence.
std::vector<std::string> Characters(const std::string& text)
{
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceLength(text, i);
        // Each invalid byte becomes its own U+FFFD and the scan moves on one byte, so "A\xFF"
        // gives "A" and EF BF BD.
        chars.push_back(n ? text.substr(i, n) : std::string("\xEF\xBF\xBD"));
        i += n ? n : 1;
    }
    return chars;
}

bool IsPlain(const std::string& text, bool phrase)
{
    // A text holding "=?" is encoded so that no reader can take plain text for an encoded word. An
    // empty text is plain and comes back empty.
    if (text.size() > kPlainLimit || text.find("=?") != std::string::npos)
        return false;
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7E)
            return false;
        if (phrase && !std::isalnum(c) && c != ' ' && c != '-' && c != '_' && c != '.')
            return false;  // a display name with specials would change what the From line means
    }
    return true;
}

std::string EncodeWords(const std::string& text, bool phrase)
{
    if (IsPlain(text, phrase))
        return text;
    std::string out, chunk;
    auto flush = [&] {
        if (chunk.empty())
            return;
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(chunk) + "?=";
        chunk.clear();
    };
    for (const std::string& c : Characters(text)) {
        // Chunks grow by whole characters and are flushed before they would pass 45 bytes. 25
        // two-byte characters give words of 44 and 6 bytes, joined by CRLF and a blank.
        if (chunk.size() + c.size() > kWordBytes)
            flush();
        chunk += c;
    }
    flush();
    return out;
}

std::string DateText(std::int64_t unixTime)
{
    const std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm tm{};
    gmtime_r(&t, &tm);
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    // The modulo keeps both table indices in range. The zone is fixed at +0000 because gmtime_r
    // yields UTC.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[tm.tm_wday % 7], tm.tm_mday,
                  kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

}  // namespace

bool IsSingleMailAddress(const std::string& address)
{
    if (address.empty() || address.size() > kAddressLimit)
        return false;
    const std::size_t at = address.find('@');
    // Exactly one '@' is allowed, and it must be neither first nor last. "a@b" passes; "@b", "a@"
    // and "a@b@c" fail.
    if (at == 0 || at == std::string::npos || at + 1 >= address.size() || address.find('@', at + 1) != std::string::npos)
        return false;
    // Rejecting controls, blanks, non-ASCII and these specials keeps an address from carrying a
    // second address, a comment or a line break into the header line.
    for (unsigned char c : address)
        if (c <= 0x20 || c >= 0x7F || c == ',' || c == ';' || c == '<' || c == '>' || c == '"' || c == '(' ||
            c == ')' || c == '\\' || c == '[' || c == ']' || c == ':')
            return false;
    return true;
}

std::string EncodeHeaderText(const std::string& text) { return EncodeWords(text, false); }

std::string EncodeHeaderPhrase(const std::string& text) { return EncodeWords(text, true); }

std::vector<std::string> BuildMailHeaders(const MailHeaderFields& fields)
{
    if (!IsSingleMailAddress(fields.senderAddress) || !IsSingleMailAddress(fields.recipient))
        return {};
    std::string token;
    // Only letters, digits and '.' are kept, so the token cannot close the angle brackets. An
    // empty result becomes "0".
    for (unsigned char c : fields.messageToken)
        if (std::isalnum(c) || c == '.')
            token += static_cast<char>(c);
    if (token.empty())
        token = "0";
    // The '@' is known to be present because the sender address passed IsSingleMailAddress above.
    const std::string domain = fields.senderAddress.substr(fields.senderAddress.find('@') + 1);
    std::string from = "From: ";
    if (!fields.senderName.empty())
        from += EncodeHeaderPhrase(fields.senderName) + " ";
    from += "<" + fields.senderAddress + ">";
    // The lines carry no line end of their own, but an encoded Subject or display name may hold
    // CRLF-and-blank folds inside.
    return {from,
            "To: <" + fields.recipient + ">",
            "Subject: " + EncodeWords(fields.subject, false),
            "Date: " + DateText(fields.unixTime),
            "Message-ID: <" + token + "@" + domain + ">"};
}
