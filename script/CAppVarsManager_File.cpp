// The appvars.zoldb file: locked open, atomic creation, bounded record decoding, in-place save.
#include "CAppVarsManager.h"

#include "AppVarsDefaults.h"
#include "SaveCopies.h"
#include "TextCodec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The header is the 11-byte version string, then int32 fields at 12, 16 and 20, with 16 holding
// the record count; fixed records follow without gaps, and every integer is little-endian.
constexpr std::size_t kHeaderSize = 24;
// Record layout as coded: category at 0, name at 4 (12 bytes), index at 16, display name at 20 (32
// bytes), flags at 52, 56 and 60, type at 64, four reserved bytes at 68, the int or double value
// at 72, and the text from 80 to the record's end at 592.
constexpr std::size_t kRecordSize = 592;
constexpr std::size_t kTextOffset = 80;
constexpr std::size_t kTextField = 512;
constexpr std::size_t kNameField = 12;
constexpr std::size_t kDisplayField = 32;
constexpr char kVersion[] = "01.00.1121";  // 10 characters and the NUL: 11 bytes
constexpr int kHeaderConstA = 6;
constexpr int kHeaderConstB = 63;
// Distinct from -1 so Open can tell a lost creation race, where it opens again, from a hard
// failure.
constexpr int kExists = -2;  // CreateDefaultFile: another opener created the file first

using Record = std::array<std::uint8_t, kRecordSize>;

// Assembling the bytes explicitly keeps the format independent of host byte order and alignment;
// values above 0x7FFFFFFF come back negative through the cast.
std::int32_t GetI32(const std::uint8_t* p)
{
    const std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                            std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(v);
}

void PutI32(std::uint8_t* p, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

double GetF64(const std::uint8_t* p)
{
    std::uint64_t bits = 0;
    // Bytes are taken from last to first so byte 0 lands lowest, which is little-endian like
    // GetI32.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);  // IEEE-754 bits of one double
    return value;
}

void PutF64(std::uint8_t* p, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Bytes of a fixed field up to its first NUL, never past the field.
std::string FixedBytes(const std::uint8_t* p, std::size_t size)
{
    // memchr is bounded by size, so a field with no NUL yields all of its bytes and nothing past
    // it.
    const void* nul = std::memchr(p, 0, size);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p) : size;
    return std::string(reinterpret_cast<const char*>(p), length);
}

// GBK bytes of `utf8` cut on a character boundary to leave room for the NUL.
void PutFixedText(std::uint8_t* p, std::size_t size, const std::string& utf8)
{
    const std::string gbk = TextCodec::Utf8ToGbk(utf8);
    // size - 1 keeps at least one NUL. With the 12-byte name field, at most 11 bytes fit: five
    // two-byte GBK characters (10 bytes) fit, and a sixth is dropped rather than split.
    const std::size_t length = TextCodec::GbkPrefixLength(gbk, size - 1);
    // Zeroing the whole field first makes a value always encode to the same bytes, which Save's
    // byte comparison relies on.
    std::memset(p, 0, size);
    std::memcpy(p, gbk.data(), length);
}

__avm_field_ DecodeRecord(const Record& r)
{
    __avm_field_ f;
    f.category = GetI32(&r[0]);
    f.name = TextCodec::GbkToUtf8(FixedBytes(&r[4], kNameField));
    f.index = GetI32(&r[16]);
    f.displayName = TextCodec::GbkToUtf8(FixedBytes(&r[20], kDisplayField));
    f.outputFlag = GetI32(&r[52]);
    f.parameterFlag = GetI32(&r[56]);
    f.displayFlag = GetI32(&r[60]);
    f.type = GetI32(&r[64]);
    // Reserved and value bytes are kept raw so they go back unchanged on save.
    std::memcpy(f.reserved.data(), &r[68], f.reserved.size());
    std::memcpy(f.valueBytes.data(), &r[72], f.valueBytes.size());
    // Both readings of the value bytes are decoded whatever the type; only the one matching the
    // type is meaningful, and only that one is written back.
    f.intValue = GetI32(&r[72]);
    f.realValue = GetF64(&r[72]);
    if (f.type == AVM_TEXT) {
        const std::string text = FixedBytes(&r[kTextOffset], kTextField);
        // An empty text, or one that fills all 512 bytes with no NUL, leaves the value empty.
        if (!text.empty() && text.size() < kTextField) f.text = TextCodec::GbkToUtf8(text);
    }
    return f;
}

Record EncodeRecord(const __avm_field_& f)
{
    Record r{};
    PutI32(&r[0], f.category);
    PutFixedText(&r[4], kNameField, f.name);
    PutI32(&r[16], f.index);
    PutFixedText(&r[20], kDisplayField, f.displayName);
    PutI32(&r[52], f.outputFlag);
    PutI32(&r[56], f.parameterFlag);
    PutI32(&r[60], f.displayFlag);
    PutI32(&r[64], f.type);
    std::memcpy(&r[68], f.reserved.data(), f.reserved.size());
    // A text's value field goes back as it was read: memory never holds file bytes for it.
    std::memcpy(&r[72], f.valueBytes.data(), f.valueBytes.size());
    // Only the first four value bytes are replaced here; the rest keep the bytes read from the
    // file.
    if (f.type == AVM_INTEGER || f.type == AVM_BOOLEAN) PutI32(&r[72], f.intValue);
    if (f.type == AVM_REAL) PutF64(&r[72], f.realValue);
    // A text longer than 511 GBK bytes is cut on a character boundary here.
    if (f.type == AVM_TEXT) PutFixedText(&r[kTextOffset], kTextField, f.text);
    return r;
}

bool ReadExact(int fd, void* data, std::size_t size, off_t offset)
{
    auto* p = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        // pread at an explicit offset leaves the descriptor's position alone; EINTR is retried,
        // and a zero return means the file ended before the bytes asked for, which fails.
        const ssize_t n = ::pread(fd, p, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool WriteFileExact(int fd, const void* data, std::size_t size, off_t offset)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, offset);
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write counts as failure so the loop cannot spin forever.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// Record i starts at 24 + i * 592; record 2 starts at 1208.
off_t RecordOffset(std::size_t i) { return static_cast<off_t>(kHeaderSize + i * kRecordSize); }

std::vector<std::uint8_t> DefaultFileImage()
{
    const std::vector<__avm_field_> records = AppVarsDefaults::DefaultRecords();
    std::vector<std::uint8_t> image(kHeaderSize + records.size() * kRecordSize, 0);
    // sizeof includes the NUL, filling header bytes 0 to 10; byte 11 stays zero from the
    // zero-filled image.
    std::memcpy(image.data(), kVersion, sizeof kVersion);
    PutI32(&image[12], kHeaderConstA);
    PutI32(&image[16], static_cast<std::int32_t>(records.size()));
    PutI32(&image[20], kHeaderConstB);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record r = EncodeRecord(records[i]);
        std::memcpy(&image[static_cast<std::size_t>(RecordOffset(i))], r.data(), r.size());
    }
    return image;
}

}  // namespace

int CAppVarsManager::CreateDefaultFile(const std::string& path)
{
    // Written under a temporary name and linked into place only when complete, so no opener
    // ever sees a partial file; link() also refuses to replace a file another opener just made.
    DeleteStaleSaveCopies(path);
    std::string temp;
    const int fd = CreateSaveCopy(path, &temp);  // locked: no clean-up takes it while we write
    if (fd < 0) return -1;
    const std::vector<std::uint8_t> image = DefaultFileImage();
    // The lock is taken before writing, and fsync puts the contents on disk before the name
    // appears through link.
    bool ok = ::fchmod(fd, 0644) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
              WriteFileExact(fd, image.data(), image.size(), 0) && ::fsync(fd) == 0;
    int result = fd;
    // link fails with EEXIST when another opener created the path in between, and unlike rename it
    // never replaces that file.
    if (ok && ::link(temp.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST) {
            // The temporary copy is dropped and the caller opens the other opener's file.
            result = kExists;
        } else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
            // After a successful rename, the unlink below finds no temporary name left to remove.
            ok = ::rename(temp.c_str(), path.c_str()) == 0;  // file systems without hard links
        } else {
            ok = false;
        }
    }
    ::unlink(temp.c_str());
    // A returned descriptor still holds the exclusive flock; Open's second flock on the same open
    // file description then succeeds as a conversion.
    if (!ok || result != fd) {
        ::close(fd);
        return ok ? result : -1;
    }
    return fd;
}

bool CAppVarsManager::Open(const std::string& path, int category)
{
    Close();
    int fd = -1;
    // Two attempts: after a lost creation race (kExists), the second open finds the other opener's
    // file, while -1 from creation ends at once.
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) fd = CreateDefaultFile(path);
        if (fd == -1) return false;
    }
    // fd can still be kExists when the path was missing again on the second attempt.
    if (fd < 0) return false;
    struct stat info {};
    // flock locks belong to the open file description, so they also exclude a second open in
    // this process (fcntl record locks would not).
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        !Load(fd, category)) {
        ::close(fd);
        m_fields.clear();
        return false;
    }
    // m_fd is set only after everything succeeds, so IsOpen never reports a half-opened store.
    m_fd = fd;
    m_category = category;
    return true;
}

void CAppVarsManager::Close()
{
    m_fields.clear();
    if (m_fd >= 0) ::close(m_fd);  // also releases the lock
    m_fd = -1;
    m_category = -1;
}

bool CAppVarsManager::Reload(int category)
{
    // A failed reload keeps the previous variables and category, since Load assigns m_fields only
    // on success.
    if (!IsOpen() || !Load(m_fd, category)) return false;
    m_category = category;
    return true;
}

std::optional<int> CAppVarsManager::ReadHeader(int fd)
{
    std::uint8_t header[kHeaderSize];
    if (!ReadExact(fd, header, sizeof header, 0)) return std::nullopt;
    if (std::memcmp(header, kVersion, sizeof kVersion) != 0 || GetI32(&header[12]) != kHeaderConstA ||
        GetI32(&header[20]) != kHeaderConstB)
        return std::nullopt;
    const int count = GetI32(&header[16]);
    // A negative count is rejected; zero is valid and loads nothing.
    if (count < 0) return std::nullopt;
    return count;
}

bool CAppVarsManager::Load(int fd, int category)
{
    const std::optional<int> count = ReadHeader(fd);
    struct stat info {};
    if (!count || ::fstat(fd, &info) != 0) return false;
    // A count larger than the file holds fails before anything is read or allocated.
    const auto records = static_cast<std::size_t>(*count);
    // A count of 3 needs at least 24 + 3 * 592 = 1800 bytes, so a 1700-byte file fails here; bytes
    // past the last record are ignored.
    if (static_cast<unsigned long long>(info.st_size) < kHeaderSize + records * static_cast<unsigned long long>(kRecordSize))
        return false;
    std::vector<std::unique_ptr<__avm_field_>> loaded;
    Record r;
    for (std::size_t i = 0; i < records; ++i) {
        if (!ReadExact(fd, r.data(), r.size(), RecordOffset(i))) return false;
        // Other categories are skipped on the raw category field, before any decoding.
        if (category >= 0 && GetI32(&r[0]) != category) continue;
        loaded.push_back(std::make_unique<__avm_field_>(DecodeRecord(r)));
    }
    // The list is replaced only after every record is read, so an error partway keeps the old
    // list.
    m_fields = std::move(loaded);
    return true;
}

bool CAppVarsManager::Save()
{
    if (!IsOpen()) return false;
    const std::optional<int> count = ReadHeader(m_fd);
    if (!count) return false;
    // Read every record first, so a read failure writes nothing.
    std::vector<std::pair<off_t, Record>> changes;
    Record r;
    for (std::size_t i = 0; i < static_cast<std::size_t>(*count); ++i) {
        if (!ReadExact(m_fd, r.data(), r.size(), RecordOffset(i))) return false;
        const __avm_field_ key = DecodeRecord(r);
        const __avm_field_* field = FindField(key.category, key.name, key.index);
        // Records with no loaded variable, such as other categories when one is open, are not
        // written.
        if (!field) continue;
        const Record updated = EncodeRecord(*field);
        if (updated != r) changes.emplace_back(RecordOffset(i), updated);
    }
    // Writes go in file order, so a failing write returns false after the earlier ones are already
    // on disk.
    for (const auto& [offset, record] : changes)
        if (!WriteFileExact(m_fd, record.data(), record.size(), offset)) return false;
    return true;
}
