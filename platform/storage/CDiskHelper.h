// Tagged values on a byte stream: objects, numbers, strings, blocks and images.
#pragma once

#include "ZkImage.h"

#include <cstddef>
#include <string>

class ZkStream;

/// Static helpers that write and read tagged values. Every call returns non-zero on success and
/// fails (0) on a null stream, a short stream, a type mark that does not match, or a length
/// that is out of range; a failed read never reads past the value's own bytes and never
/// allocates more than the stream still holds.
///
/// Layout, little-endian: each value starts with a one-byte mark. 'O' u32 tag opens an
/// object and 'E' u32 tag closes it; 'I' i32; 'D' IEEE double; 'S' u32 length and the bytes
/// (no terminator); 'B' u32 length and the bytes; 'M' i32 type, i32 width, i32 height and the
/// pixel rows (stride bytes each).
class CDiskHelper {
public:
    /// A new writing file stream for `path` (`reserved` and `mode` are kept for callers and
    /// ignored); nothing is written before `CloseFile`. Null only for a null or empty path.
    static ZkStream* CreateFileA(const char* path, int reserved, int mode, int* result);
    /// A reading stream over a regular file with a stream header of ours; null otherwise, with
    /// a `ZkFileResult` code in `*result` when given.
    static ZkStream* OpenFile(const char* path, int* result);
    /// Closes a stream of `CreateFileA` or `OpenFile`. A writing stream commits its file first
    /// (`ZkFileStream::Commit`): non-zero only when the whole file was written. Null gives 0.
    static int CloseFile(ZkStream* stream);
    /// Closes a stream without committing what was written: the file on disk stays as it was.
    static void DiscardFile(ZkStream* stream);

    static int BEGIN_OBJ_OUT(ZkStream* stream, unsigned tag);
    static int END_OBJ_OUT(ZkStream* stream, unsigned tag);
    /// Enters an object; fails when the next value is not an object of that tag.
    static int BEGIN_OBJ_IN(ZkStream* stream, unsigned tag);
    static int END_OBJ_IN(ZkStream* stream, unsigned tag);
    /// The tag of the object that begins next, without entering it.
    static int PICK_OBJ_TAG(ZkStream* stream, unsigned* tag);
    /// Non-zero when the next value closes an object: a body that ends before the fields a later
    /// layout added.
    static int AT_OBJ_END(ZkStream* stream);

    static int Write(ZkStream* stream, int value);
    static int Write(ZkStream* stream, double value);
    static int Write(ZkStream* stream, const char* text);  ///< null writes an empty string
    static int Write(ZkStream* stream, const std::string& text);
    /// A string of at most `max` bytes; a longer one fails and writes nothing.
    static int Write(ZkStream* stream, const std::string& text, std::size_t max);
    static int Write(ZkStream* stream, const void* block, std::size_t size);

    static int Read(ZkStream* stream, int* value);
    static int Read(ZkStream* stream, double* value);
    /// A string into a buffer of `max` bytes, terminated; fails when it does not fit.
    static int Read(ZkStream* stream, char* buffer, int max);
    /// A string of at most `max` bytes.
    static int Read(ZkStream* stream, std::string* text, std::size_t max);
    /// A block of exactly `size` bytes.
    static int ReadBlock(ZkStream* stream, void* block, std::size_t size);

    /// One image; `format` is accepted for compatibility and the pixels are stored as they are.
    static int EncodeImage(ZkStream* stream, ZkImage image, int format);
    /// One image into an existing image object, which takes the stored size and type; the
    /// object is left unchanged when the read fails.
    static int DecodeImage(ZkStream* stream, ZkImage image);
};
