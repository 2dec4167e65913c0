// One command of the custom serial protocol and the templates its request and reply follow.
#pragma once

#include <string>

/// Command kinds: 1 reads a value from the peer, 2 writes one.
enum : int { kCustReadCommand = 1, kCustWriteCommand = 2 };

/// One command. The templates are raw bytes with three fields: "{station}" and "{addr}" (the
/// station and the address in decimal) and "{value}" (a decimal number); "{{" is a literal "{".
/// A read command's reply holds one "{value}", which must be followed by a fixed byte so the end
/// of the reply is known; an empty reply means the peer sends nothing back.
struct __cust_scomm_cmd_ {
    int id = 0;        ///< the identifier the settings store; unique in a protocol
    int kind = kCustReadCommand;
    int dataType = 0;  ///< 0 bool, 1 byte, 2 short, 3 int, 4 float: how a written value is formatted
    std::string name;
    std::string request;
    std::string reply;
};
using CustScommCmd = __cust_scomm_cmd_;

/// Empty when `command` can be sent, else why not (unknown kind or data type, an empty request,
/// a bad field, a read without "{value}" in its reply, a value field that ends the reply).
std::string CheckCustCommand(const CustScommCmd& command);

/// The request bytes of `command` for `station`, `address` and `value` (formatted by data type:
/// bool 0/1, byte its low byte, short and int truncated, float as the shortest text of its single-precision value).
std::string FormatCustRequest(const CustScommCmd& command, int station, int address, double value);

enum class ReplyMatch { Complete, Partial, Mismatch };
/// How `received` stands against the reply template; `value` gets the number of a complete one.
ReplyMatch MatchCustReply(const std::string& pattern, int station, int address, const std::string& received,
                          double* value);
