// Private-profile (INI) reading and writing with the rules of the Windows profile functions.
#pragma once

#include "ReplaceFile.h"  // the whole-file replacement every settings write commits through

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

/// All texts here are bytes as the file stores them (GBK); sections and keys match without regard
/// to ASCII case, and values are trimmed of blanks and tabs. Nothing is cached: every call reads
/// the file anew. Thread: any. Writers in one process are serialised; a write replaces the file by
/// rename, so a reader on another thread sees either the old or the new file, never half of one.

/// The value of `key` in `section`, trimmed; nullopt when the file, section or key is missing.
/// A key that is present with an empty value gives "".
std::optional<std::string> ReadPrivateProfileValue(const std::string& section, const std::string& key,
                                                   const std::string& fileName);

/// The leading decimal integer of the value (sign allowed, 0 when the value does not start with
/// one); `defaultValue` when the key is missing or its value is empty.
int GetPrivateProfileIntA(const char* section, const char* key, int defaultValue, const char* fileName);

/// Copies the value (or `defaultText` when the key is missing) into `buffer`, cut to at most
/// size - 1 bytes without splitting a double-byte character, and terminates it. Returns the number
/// of bytes copied; 0 with an empty buffer when size is 0.
std::uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultText,
                                       char* buffer, std::uint32_t size, const char* fileName);

/// Sets one key: its line is rewritten in place, a new key goes after the last line of its section,
/// a new section at the end of the file; every other byte, the order and the line endings stay.
/// A null `value` removes the key, a null `key` the whole section. The file is created on the
/// first write. Returns false, leaving the file as it was, when it cannot be written or when a
/// name or value holds a line break (or a key holds "=", a section "]"), which would change the
/// file's structure, and when a value would never read back: a section or key with blanks at
/// either end, or a key starting with "[" or ";".
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName);

/// Gathers the writes of one file made on this thread while it lives (an Options OK writes some
/// 85 keys) into one replacement of the file: reads of that file on this thread see the pending
/// writes, other threads see the file as it was until Commit. The file comes out byte for byte as
/// writing key by key would leave it; when another thread wrote the file meanwhile, the batch's
/// writes are applied over that, in their order. A batch opened inside another one on the same
/// thread leaves the writing to the outer one. Thread: the one that made it.
class PrivateProfileBatch {
public:
    explicit PrivateProfileBatch(const std::string& fileName);
    /// Commits when Commit was not called.
    ~PrivateProfileBatch();
    PrivateProfileBatch(const PrivateProfileBatch&) = delete;
    PrivateProfileBatch& operator=(const PrivateProfileBatch&) = delete;

    /// Writes the file once (not at all when nothing changed) and ends the batch; false, the file
    /// left as it was, when the replacement fails.
    bool Commit();

    struct State;

private:
    std::unique_ptr<State> m_state;
    bool m_committed = false;
};
