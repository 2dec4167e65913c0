// Request formatting and reply matching of the custom serial protocol.
#include "CustScommCmd.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Literal pieces hold their bytes in text; field pieces leave text empty.
enum class PieceKind { Literal, Station, Address, Value };
struct Piece {
    PieceKind kind;
    std::string text;
};

/// The template split into literals and fields; false on an unknown or unclosed field.
bool Split(const std::string& pattern, std::vector<Piece>* pieces)
{
    // Bytes between fields collect into one literal, so no two literal pieces are ever adjacent;
    // CheckCustCommand relies on this when it checks that a value is followed by a literal. A "}"
    // outside a field stays a literal byte.
    std::string literal;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '{') {
            literal += pattern[i];
            continue;
        }
        // "{{" yields one "{", so "{{station}" is the literal text "{station}", not a field.
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            literal += '{';
            ++i;
            continue;
        }
        // The field name is everything up to the next "}", so "{ station}" or "{Station}" is
        // unknown and fails the split.
        const std::size_t end = pattern.find('}', i);
        if (end == std::string::npos) return false;
        const std::string field = pattern.substr(i + 1, end - i - 1);
        PieceKind kind;
        if (field == "station") kind = PieceKind::Station;
        else if (field == "addr") kind = PieceKind::Address;
        else if (field == "value") kind = PieceKind::Value;
        else return false;
        if (!literal.empty()) pieces->push_back({PieceKind::Literal, literal});
        literal.clear();
        pieces->push_back({kind, {}});
        i = end;
    }
    if (!literal.empty()) pieces->push_back({PieceKind::Literal, literal});
    return true;
}

// A non-finite value formats as 0.
std::string ValueText(int dataType, double value)
{
    if (!std::isfinite(value)) value = 0;
    char text[64];
    switch (dataType) {
    // Only a positive value gives "1"; -1 formats as "0".
    case 0: return value > 0 ? "1" : "0";
    // fmod keeps the value inside long long range before truncating; the low byte is taken in
    // two's complement, so 300 gives "44" and -1 gives "255".
    case 1: return std::to_string(static_cast<long long>(std::trunc(std::fmod(value, 1e15))) & 0xFF);
    case 4: {  // shortest text that reads back as the same float, whatever the locale
        const auto result = std::to_chars(text, text + sizeof text, static_cast<float>(value));
        return std::string(text, result.ptr);
    }
    // Short and int are both clamped to plus or minus 9e15 and truncated toward zero: 12.7 gives
    // "12" and -3.9 gives "-3", with no narrowing to 16 or 32 bits.
    default: return std::to_string(static_cast<long long>(std::trunc(std::fmax(-9e15, std::fmin(9e15, value)))));
    }
}

bool IsNumberByte(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

/// Matches a fixed text at `at`: Complete (advanced), Partial (received ends inside it) or Mismatch.
ReplyMatch MatchFixed(const std::string& fixed, const std::string& received, std::size_t* at)
{
    // *at advances past each matching byte and stays where it stopped on Partial or Mismatch; the
    // caller returns at once on either.
    for (std::size_t k = 0; k < fixed.size(); ++k, ++*at) {
        if (*at >= received.size()) return ReplyMatch::Partial;
        if (received[*at] != fixed[k]) return ReplyMatch::Mismatch;
    }
    return ReplyMatch::Complete;
}

}  // namespace

std::string CheckCustCommand(const CustScommCmd& command)
{
    if (command.kind != kCustReadCommand && command.kind != kCustWriteCommand) return "unknown command kind";
    if (command.dataType < 0 || command.dataType > 4) return "unknown data type";
    std::vector<Piece> request, reply;
    if (command.request.empty()) return "empty request";
    if (!Split(command.request, &request)) return "bad field in the request";
    if (!Split(command.reply, &reply)) return "bad field in the reply";
    int values = 0;
    // A value followed by another field or by nothing cannot be told apart from the bytes after
    // it, so a literal must come next. An empty reply has no value and passes for a write command.
    for (std::size_t i = 0; i < reply.size(); ++i) {
        if (reply[i].kind != PieceKind::Value) continue;
        ++values;
        if (i + 1 == reply.size() || reply[i + 1].kind != PieceKind::Literal) return "a reply value must be followed by a fixed byte";
    }
    if (values > 1) return "more than one value in the reply";
    if (command.kind == kCustReadCommand && values != 1) return "a read command's reply needs {value}";
    return {};
}

std::string FormatCustRequest(const CustScommCmd& command, int station, int address, double value)
{
    std::vector<Piece> pieces;
    if (!Split(command.request, &pieces)) return {};
    std::string out;
    for (const Piece& piece : pieces) {
        switch (piece.kind) {
        case PieceKind::Literal: out += piece.text; break;
        // Station and address go out in plain decimal, the same text MatchCustReply expects back.
        case PieceKind::Station: out += std::to_string(station); break;
        case PieceKind::Address: out += std::to_string(address); break;
        case PieceKind::Value: out += ValueText(command.dataType, value); break;
        }
    }
    return out;
}

ReplyMatch MatchCustReply(const std::string& pattern, int station, int address, const std::string& received,
                          double* value)
{
    std::vector<Piece> pieces;
    if (!Split(pattern, &pieces)) return ReplyMatch::Mismatch;
    std::size_t at = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        ReplyMatch step = ReplyMatch::Complete;
        // Station and address must appear as exactly their decimal text, so a reply for station 12
        // must carry "12" with no leading zero.
        if (piece.kind == PieceKind::Literal) step = MatchFixed(piece.text, received, &at);
        else if (piece.kind == PieceKind::Station) step = MatchFixed(std::to_string(station), received, &at);
        else if (piece.kind == PieceKind::Address) step = MatchFixed(std::to_string(address), received, &at);
        else {
            const std::size_t begin = at;
            while (at < received.size() && IsNumberByte(received[at])) ++at;
            // Reaching the end while still on number bytes cannot settle the reply, since more
            // digits may follow; the literal after the value ends it. With pattern "V{value};",
            // "V12" is Partial and "V12;" is Complete with 12.
            if (at >= received.size()) return ReplyMatch::Partial;  // the number may go on
            const std::string number = received.substr(begin, at - begin);
            // from_chars takes no leading '+', so it is skipped; an empty run, a lone sign or "e",
            // or a number that does not use up the run, such as "1-2", is a Mismatch.
            const char* first = number.c_str() + (!number.empty() && number[0] == '+' ? 1 : 0);
            const char* last = number.c_str() + number.size();
            double parsed = 0;
            const auto result = std::from_chars(first, last, parsed);
            if (first == last || result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed))
                return ReplyMatch::Mismatch;
            if (value) *value = parsed;
        }
        if (step != ReplyMatch::Complete) return step;
    }
    // Bytes left after the last piece make the reply a Mismatch rather than Complete.
    return at == received.size() ? ReplyMatch::Complete : ReplyMatch::Mismatch;
}
