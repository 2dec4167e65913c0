// Byte limits of the strings stored in tagged streams, shared by setters, writers and readers.
#pragma once

#include <cstddef>

/// Every limit counts UTF-8 bytes without a terminator. A setter refuses a longer text, a writer
/// fails on one and a reader refuses one, so whatever is saved also reads back.
constexpr std::size_t kMaxObjectNameBytes = 256;     ///< name of a tool, element or mark
constexpr std::size_t kMaxCaptionBytes = 1024;       ///< caption or text of a canvas object
constexpr std::size_t kMaxSightNameBytes = 1203;     ///< sight name in a sight body
constexpr std::size_t kMaxCompensationTextBytes = 511;  ///< note and tool names of the compensation record
constexpr std::size_t kMaxRecordTextBytes = 520;     ///< magic, maker and module name of a project
constexpr std::size_t kMaxSourceBytes = 4096;        ///< source text of a sight record (a path or link)
constexpr std::size_t kMaxProcessTextBytes = 255;    ///< header strings of a process file
