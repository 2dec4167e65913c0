// Conversion between the program's UTF-8 texts and the GBK bytes of its stored files.
#pragma once

#include <cstddef>
#include <string>

namespace TextCodec {

/// Converts GBK bytes to UTF-8. Bytes that are no GBK character become U+FFFD; never fails.
std::string GbkToUtf8(const std::string& gbk);

/// Converts UTF-8 to GBK bytes. A character GBK cannot hold becomes '?'; never fails.
std::string Utf8ToGbk(const std::string& utf8);

/// Length of the longest prefix of `gbk` of at most `maxBytes` bytes that ends on a character
/// boundary, so a cut never leaves half a double-byte character.
std::size_t GbkPrefixLength(const std::string& gbk, std::size_t maxBytes);

}  // namespace TextCodec
