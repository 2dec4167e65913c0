// The header lines of an outgoing mail: RFC 2047 words for texts, Date and Message-ID.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// What the header lines are made of; texts are UTF-8.
struct MailHeaderFields {
    std::string senderName;     ///< may be empty
    std::string senderAddress;  ///< the account
    std::string recipient;
    std::string subject;
    std::int64_t unixTime = 0;  ///< for Date
    std::string messageToken;   ///< unique part of the Message-ID (letters and digits)
};

/// Whether `address` is one plain mail address: local part, '@', domain; printable ASCII without
/// blank, comma, angle bracket, quote or the like, at most 254 characters. Thread: any.
bool IsSingleMailAddress(const std::string& address);

/// A header text as it may stand in a header: plain printable ASCII unchanged, anything else as
/// "=?UTF-8?B?...?=" words of at most 75 characters, separated by CRLF and a blank, never split
/// inside a UTF-8 sequence. Invalid UTF-8 bytes become U+FFFD first. Thread: any.
std::string EncodeHeaderText(const std::string& text);

/// The same for a display name or a quoted file name: plain only when made of ASCII letters,
/// digits, blanks, '-', '_' and '.', so it can hold no quote, backslash or address. Thread: any.
std::string EncodeHeaderPhrase(const std::string& text);

/// From, To, Subject, Date and Message-ID, each one line without its line end; empty when either
/// address is not IsSingleMailAddress. Thread: any.
std::vector<std::string> BuildMailHeaders(const MailHeaderFields& fields);
