// GBK <-> UTF-8 through glibc iconv; the stored files keep GBK, everything inside is UTF-8.
#include "TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace TextCodec {
namespace {

std::size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

// One conversion pass; `replacement` stands in for each input sequence that cannot be converted.
template <typename StepFn>
std::string Convert(const char* to, const char* from, const std::string& in, const std::string& replacement,
                    StepFn badInputStep)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return in;  // no converter installed: keep the bytes rather than lose the text
    std::string out;
    out.reserve(in.size() * 3 / 2 + 4);
    char buffer[1024];
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (rc != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (truncated tail): replace and skip the offending bytes
        out += replacement;
        const std::size_t step = (errno == EINVAL) ? inLeft : std::min(badInputStep(static_cast<unsigned char>(*inPtr)), inLeft);
        inPtr += step;
        inLeft -= step;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}


}  // namespace

std::string GbkToUtf8(const std::string& gbk)
{
    return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD", [](unsigned char) { return std::size_t{1}; });
}

std::string Utf8ToGbk(const std::string& utf8)
{
    // a bad UTF-8 sequence or a character outside GBK is replaced as a whole sequence
    return Convert("GBK", "UTF-8", utf8, "?", Utf8SequenceLength);
}

std::size_t GbkPrefixLength(const std::string& gbk, std::size_t maxBytes)
{
    std::size_t pos = 0;
    while (pos < gbk.size()) {
        const unsigned char lead = static_cast<unsigned char>(gbk[pos]);
        const std::size_t len = (lead >= 0x81 && lead <= 0xFE && pos + 1 < gbk.size()) ? 2 : 1;
        if (pos + len > maxBytes)
            break;
        pos += len;
    }
    return pos;
}

}  // namespace TextCodec
