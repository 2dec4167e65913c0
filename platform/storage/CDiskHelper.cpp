// Tagged values on a byte stream, little-endian, with length-checked reads.
#include "CDiskHelper.h"
#include "ZkFileStream.h"
#include "ZkImageRec.h"
#include "ZkStream.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr std::uint8_t kMarkObjBegin = 'O';
constexpr std::uint8_t kMarkObjEnd = 'E';
constexpr std::uint8_t kMarkInt = 'I';
constexpr std::uint8_t kMarkDouble = 'D';
constexpr std::uint8_t kMarkString = 'S';
constexpr std::uint8_t kMarkBlock = 'B';
constexpr std::uint8_t kMarkImage = 'M';

// Little-endian: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::uint8_t* out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetU32(const std::uint8_t* in)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return v;
}

// Every marked value is five bytes: the mark and a 32-bit little-endian number.
bool WriteMarked(ZkStream* s, std::uint8_t mark, std::uint32_t value)
{
    std::uint8_t buf[5] = {mark};
    PutU32(buf + 1, value);
    return s && s->WriteBytes(buf, sizeof buf);
}

// Peeks mark and value first so that a mismatch consumes nothing.
bool ReadMarked(ZkStream* s, std::uint8_t mark, std::uint32_t* value)
{
    std::uint8_t buf[5];
    // A short stream or a wrong mark fails before anything is consumed, so the caller can try
    // another read.
    if (!s || !s->PeekBytes(buf, sizeof buf) || buf[0] != mark)
        return false;
    s->ReadBytes(buf, sizeof buf);
    *value = GetU32(buf + 1);
    return true;
}

// A length-prefixed run of bytes; the length is checked against what the stream holds.
bool ReadSized(ZkStream* s, std::uint8_t mark, std::size_t max, std::vector<std::uint8_t>* out)
{
    std::uint8_t head[5];
    if (!s || !s->PeekBytes(head, sizeof head) || head[0] != mark)
        return false;
    const std::uint32_t size = GetU32(head + 1);
    // Two bounds apply: the caller's maximum and the bytes left after the five-byte head. For
    // example, a head claiming 1000 bytes on a stream with 200 left fails without allocating or
    // consuming.
    if (size > max || size > s->Remaining() - sizeof head)
        return false;
    // The head is consumed only after both checks pass.
    s->ReadBytes(head, sizeof head);
    out->resize(size);
    return s->ReadBytes(out->data(), size);
}

bool WriteSized(ZkStream* s, std::uint8_t mark, const void* data, std::size_t size)
{
    // Lengths that do not fit the 32-bit field are refused before any byte is written.
    if (size > std::numeric_limits<std::uint32_t>::max())
        return false;
    // A zero length writes only the head and never passes data to WriteBytes.
    return WriteMarked(s, mark, static_cast<std::uint32_t>(size)) && (size == 0 || s->WriteBytes(data, size));
}

}  // namespace

ZkStream* CDiskHelper::CreateFileA(const char* path, int, int, int* result)
{
    // reserved and mode are not used; only the path decides the result code.
    if (result)
        *result = path && *path ? ZFR_OK : ZFR_CANNOT_OPEN;
    if (!path || !*path)
        return nullptr;
    return ZkFileStream::CreateWrite(path).release();
}

ZkStream* CDiskHelper::OpenFile(const char* path, int* result)
{
    if (!path || !*path) {
        if (result)
            *result = ZFR_CANNOT_OPEN;
        return nullptr;
    }
    return ZkFileStream::OpenRead(path, std::size_t(1) << 31, result).release();
}

int CDiskHelper::CloseFile(ZkStream* stream)
{
    // The unique_ptr deletes the stream on every return, including for a stream that is no file
    // stream, which gives 0.
    std::unique_ptr<ZkStream> owned(stream);
    auto* file = dynamic_cast<ZkFileStream*>(stream);
    if (!file)
        return 0;
    // A reading file always closes with 1, and a writing one returns the result of Commit.
    return file->IsWriting() ? (file->Commit() ? 1 : 0) : 1;
}

// Deletes without calling Commit, unlike CloseFile.
void CDiskHelper::DiscardFile(ZkStream* stream) { delete stream; }

int CDiskHelper::BEGIN_OBJ_OUT(ZkStream* stream, unsigned tag) { return WriteMarked(stream, kMarkObjBegin, tag); }
int CDiskHelper::END_OBJ_OUT(ZkStream* stream, unsigned tag) { return WriteMarked(stream, kMarkObjEnd, tag); }

int CDiskHelper::BEGIN_OBJ_IN(ZkStream* stream, unsigned tag)
{
    std::uint8_t buf[5];
    // Both mark and tag must match. On a mismatch nothing is consumed, so a caller may try another
    // tag.
    if (!stream || !stream->PeekBytes(buf, sizeof buf) || buf[0] != kMarkObjBegin || GetU32(buf + 1) != tag)
        return 0;
    return stream->ReadBytes(buf, sizeof buf);
}

int CDiskHelper::END_OBJ_IN(ZkStream* stream, unsigned tag)
{
    std::uint8_t buf[5];
    if (!stream || !stream->PeekBytes(buf, sizeof buf) || buf[0] != kMarkObjEnd || GetU32(buf + 1) != tag)
        return 0;
    return stream->ReadBytes(buf, sizeof buf);
}

int CDiskHelper::AT_OBJ_END(ZkStream* stream)
{
    std::uint8_t mark = 0;
    // Looks at one byte only, so it answers even when fewer than five bytes remain.
    return stream && stream->PeekBytes(&mark, 1) && mark == kMarkObjEnd ? 1 : 0;
}

int CDiskHelper::PICK_OBJ_TAG(ZkStream* stream, unsigned* tag)
{
    std::uint8_t buf[5];
    if (!stream || !tag || !stream->PeekBytes(buf, sizeof buf) || buf[0] != kMarkObjBegin)
        return 0;
    *tag = GetU32(buf + 1);
    return 1;
}

int CDiskHelper::Write(ZkStream* stream, int value)
{
    // The cast keeps the two's-complement bits: -1 is stored as FF FF FF FF, and Read casts it
    // back to -1.
    return WriteMarked(stream, kMarkInt, static_cast<std::uint32_t>(value));
}

int CDiskHelper::Write(ZkStream* stream, double value)
{
    std::uint64_t bits = 0;
    // The bits are copied out whole and stored low byte first, nine bytes with the mark, so the
    // exact value, sign of zero included, round-trips.
    std::memcpy(&bits, &value, sizeof bits);
    std::uint8_t buf[9] = {kMarkDouble};
    for (int i = 0; i < 8; ++i)
        buf[1 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return stream && stream->WriteBytes(buf, sizeof buf);
}

int CDiskHelper::Write(ZkStream* stream, const char* text)
{
    // Null is written as an empty string: a length of 0 and no bytes.
    const char* t = text ? text : "";
    return WriteSized(stream, kMarkString, t, std::strlen(t));
}

int CDiskHelper::Write(ZkStream* stream, const std::string& text)
{
    return WriteSized(stream, kMarkString, text.data(), text.size());
}

int CDiskHelper::Write(ZkStream* stream, const std::string& text, std::size_t max)
{
    // The length is checked before writing, so a too-long string leaves the stream untouched.
    return text.size() <= max && Write(stream, text);
}

int CDiskHelper::Write(ZkStream* stream, const void* block, std::size_t size)
{
    // A null block is allowed only with size 0, which writes just the head.
    if (!block && size != 0)
        return 0;
    return WriteSized(stream, kMarkBlock, block, size);
}

int CDiskHelper::Read(ZkStream* stream, int* value)
{
    std::uint32_t v = 0;
    if (!value || !ReadMarked(stream, kMarkInt, &v))
        return 0;
    *value = static_cast<int>(v);
    return 1;
}

int CDiskHelper::Read(ZkStream* stream, double* value)
{
    std::uint8_t buf[9];
    if (!value || !stream || !stream->PeekBytes(buf, sizeof buf) || buf[0] != kMarkDouble)
        return 0;
    stream->ReadBytes(buf, sizeof buf);
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(buf[1 + i]) << (8 * i);
    std::memcpy(value, &bits, sizeof bits);
    return 1;
}

int CDiskHelper::Read(ZkStream* stream, char* buffer, int max)
{
    if (!buffer || max < 1)
        return 0;
    std::vector<std::uint8_t> bytes;
    // One byte is kept for the terminator. With max 8, strings of up to 7 bytes are read, and max
    // 1 accepts only the empty string.
    if (!ReadSized(stream, kMarkString, static_cast<std::size_t>(max - 1), &bytes))
        return 0;
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
    return 1;
}

int CDiskHelper::Read(ZkStream* stream, std::string* text, std::size_t max)
{
    std::vector<std::uint8_t> bytes;
    if (!text || !ReadSized(stream, kMarkString, max, &bytes))
        return 0;
    text->assign(bytes.begin(), bytes.end());
    return 1;
}

int CDiskHelper::ReadBlock(ZkStream* stream, void* block, std::size_t size)
{
    std::uint8_t head[5];
    // The stored length must equal size exactly; a block of any other length fails with nothing
    // consumed.
    if (!stream || (!block && size != 0) || !stream->PeekBytes(head, sizeof head) || head[0] != kMarkBlock ||
        GetU32(head + 1) != size || size > stream->Remaining() - sizeof head)
        return 0;
    stream->ReadBytes(head, sizeof head);
    return size == 0 || stream->ReadBytes(block, size);
}

int CDiskHelper::EncodeImage(ZkStream* stream, ZkImage image, int /*format*/)
{
    if (!stream || !image)
        return 0;
    // The head is 13 bytes: mark, type, width and height. The pixel bytes follow, as many as
    // zkiGetSize gives.
    std::uint8_t head[13] = {kMarkImage};
    PutU32(head + 1, static_cast<std::uint32_t>(zkiGetImageType(image)));
    PutU32(head + 5, static_cast<std::uint32_t>(zkiGetWidth(image)));
    PutU32(head + 9, static_cast<std::uint32_t>(zkiGetHeight(image)));
    return stream->WriteBytes(head, sizeof head) && stream->WriteBytes(zkiGetData(image), zkiGetSize(image));
}

int CDiskHelper::DecodeImage(ZkStream* stream, ZkImage image)
{
    std::uint8_t head[13];
    if (!stream || !image || !stream->PeekBytes(head, sizeof head) || head[0] != kMarkImage)
        return 0;
    const int type = static_cast<int>(GetU32(head + 1));
    const int width = static_cast<int>(GetU32(head + 5));
    const int height = static_cast<int>(GetU32(head + 9));
    // The stride is not stored but derived from type and width; a zero stride or a height below 1
    // fails.
    const int stride = zkiStrideFor(type, width);
    if (stride == 0 || height < 1)
        return 0;
    // Computed in 64 bits so the product cannot wrap. For example, stride 4000 and height 3000
    // need 12,000,000 bytes after the head.
    const std::uint64_t bytes = static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height);
    if (bytes > stream->Remaining() - sizeof head)
        return 0;
    // the length is checked against what the stream holds: the read below cannot fail, and the
    // value is consumed only once the pixels are in memory
    ZkImageRec fresh;
    fresh.type = type;
    fresh.width = width;
    fresh.height = height;
    fresh.stride = stride;
    const std::size_t total = sizeof head + static_cast<std::size_t>(bytes);
    try {
        // When the stream can expose head and pixels contiguously, they are copied once. Otherwise
        // the vector is sized first and filled by ReadBytes.
        if (const std::uint8_t* in = stream->PeekContiguous(total)) {
            fresh.pixels.assign(in + sizeof head, in + total);  // one copy, no zero fill first
            stream->SkipBytes(total);
        } else {
            fresh.pixels.resize(static_cast<std::size_t>(bytes));
            stream->SkipBytes(sizeof head);
            stream->ReadBytes(fresh.pixels.data(), fresh.pixels.size());
        }
    } catch (const std::bad_alloc&) {
        // Reached before any skip in either branch, so the stream and the image stay as they were.
        return 0;
    }
    // Swapping moves the new pixels into the image and the old contents into fresh, which frees
    // them on return.
    std::swap(*image, fresh);
    return 1;
}
