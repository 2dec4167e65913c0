// The IP-camera register: reading, writing and editing the records of cameras/ipcam.regdb.
#include "IpCamRegister.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "CameraLinkPassword.h"
#include "CDiskHelper.h"
#include "PrivateProfile.h"
#include "ZkStream.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Tags that open the register object and each record object; ReadRegister and Save must use the
// same pair.
constexpr unsigned kRegisterTag = 190426;
constexpr unsigned kRecordTag = 190427;
// Load refuses a larger file before reading it, treating it like an unreadable one.
constexpr std::size_t kMaxFileBytes = 1u << 20;  // 512 records take about 320 KB

// Zero-fills the whole field and copies at most size - 1 bytes, so the field always ends with a
// NUL and a longer text is cut by bytes. Add passes Utf8Prefix output, so its cut falls between
// characters.
void CopyText(char* target, std::size_t size, const QByteArray& bytes)
{
    std::memset(target, 0, size);
    std::memcpy(target, bytes.constData(), std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), size - 1));
}

QString TextOf(const char* bytes, std::size_t size)
{
    // strnlen stops at the field's end, so a field without a NUL is read up to its full size.
    return QString::fromUtf8(bytes, static_cast<qsizetype>(strnlen(bytes, size)));
}

bool ReadRegister(ZkStream* stream, std::vector<IpCamRecord>& records)
{
    int count = 0;
    // The count is checked before the resize, so a damaged count cannot make the vector grow
    // beyond 512 records.
    if (!CDiskHelper::BEGIN_OBJ_IN(stream, kRegisterTag) || !CDiskHelper::Read(stream, &count) || count < 0 ||
        count > IpCamRegister::kMaxRecords)
        return false;
    records.resize(static_cast<std::size_t>(count));
    // When a record fails, the partly filled vector comes back with false, and Load discards it.
    for (IpCamRecord& record : records) {
        if (!CDiskHelper::BEGIN_OBJ_IN(stream, kRecordTag) ||
            !CDiskHelper::ReadBlock(stream, &record, sizeof record) || !CDiskHelper::END_OBJ_IN(stream, kRecordTag))
            return false;
        record.description[sizeof record.description - 1] = '\0';  // a stored text may lack its NUL
        record.link[sizeof record.link - 1] = '\0';
    }
    return CDiskHelper::END_OBJ_IN(stream, kRegisterTag) != 0;
}

// A new file is created 0600 before the replace, which keeps an existing file's mode.
bool MakePrivate(const std::string& path)
{
    // O_EXCL creates the file only when it is absent. An existing file (EEXIST) is switched to
    // 0600 instead, and any other open error fails.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        return ::close(fd) == 0;
    return errno == EEXIST && ::chmod(path.c_str(), 0600) == 0;
}

}  // namespace

QString IpCamRegisterPath() { return AppFolder + QStringLiteral("/cameras/ipcam.regdb"); }

// Walks back from the cut over UTF-8 continuation bytes (10xxxxxx). For "aé" (61 C3 A9) and
// maxBytes 2, bytes[2] is A9, a continuation byte, so cut drops to 1 and the result is "a".
// bytes[cut] is in range because the text is longer than maxBytes.
QByteArray Utf8Prefix(const QString& text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    int cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;  // bytes[cut] continues a character: cut before the character starts
    bytes.truncate(cut);
    return bytes;
}

IpCamRegister::IpCamRegister(QString path) : m_path(std::move(path)) {}

bool IpCamRegister::Load()
{
    // Cleared first, so every false return leaves an empty register that is not marked changed.
    m_records.clear();
    m_changed = false;
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly) || file.size() > static_cast<qint64>(kMaxFileBytes)) {
        PostLog(-1, QStringLiteral("无法读取网络相机列表:%1").arg(m_path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    ZkMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    std::vector<IpCamRecord> records;
    if (!ReadRegister(&stream, records)) {
        PostLog(-1, QStringLiteral("网络相机列表已损坏，按空列表打开:%1").arg(m_path));
        return false;
    }
    m_records = std::move(records);
    // Links without a password are resolved through CameraLinkToOpen and replaced only when the
    // result fits in 254 bytes; a longer result keeps the stored text. This conversion does not by
    // itself mark the register changed.
    for (IpCamRecord& record : m_records) {
        const QString stored = TextOf(record.link, sizeof record.link);
        if (!SplitLinkPassword(stored).password.isEmpty()) {
            m_changed = true;  // an older register's password moves to the secret store at the next save
            continue;
        }
        const QByteArray opened = CameraLinkToOpen(stored).toUtf8();
        if (opened.size() <= kLinkBytes)
            CopyText(record.link, sizeof record.link, opened);
    }
    return true;
}

bool IpCamRegister::Save()
{
    if (!m_changed)
        return true;
    ZkMemoryStream stream;
    bool ok = CDiskHelper::BEGIN_OBJ_OUT(&stream, kRegisterTag) && CDiskHelper::Write(&stream, Count());
    // Each record is copied, so the in-memory links keep their passwords while the written copies
    // are stripped.
    for (IpCamRecord record : m_records) {
        // the link is stored without its password, which goes to the user's secret store
        CopyText(record.link, sizeof record.link, CameraLinkToStore(TextOf(record.link, sizeof record.link)).toUtf8());
        ok = ok && CDiskHelper::BEGIN_OBJ_OUT(&stream, kRecordTag) &&
             CDiskHelper::Write(&stream, &record, sizeof record) && CDiskHelper::END_OBJ_OUT(&stream, kRecordTag);
    }
    ok = ok && CDiskHelper::END_OBJ_OUT(&stream, kRegisterTag);
    const std::string path = m_path.toStdString();
    const std::string data(stream.Bytes().begin(), stream.Bytes().end());
    // On failure m_changed stays set, so a later Save tries again.
    if (!ok || !MakePrivate(path) || !ReplaceFile(path, data)) {
        PostLog(-1, QStringLiteral("保存网络相机列表失败:%1").arg(m_path));
        return false;
    }
    m_changed = false;
    return true;
}

QString IpCamRegister::Description(int index) const
{
    const IpCamRecord& record = Record(index);
    return TextOf(record.description, sizeof record.description);
}

QString IpCamRegister::Link(int index) const
{
    const IpCamRecord& record = Record(index);
    return TextOf(record.link, sizeof record.link);
}

bool IpCamRegister::Add(const QString& description, const QString& link)
{
    if (IsFull())
        return false;
    // record{} zeroes the reserved bytes and the unused ends of both texts.
    IpCamRecord record{};
    CopyText(record.description, sizeof record.description, Utf8Prefix(description, kDescriptionBytes));
    CopyText(record.link, sizeof record.link, Utf8Prefix(link, kLinkBytes));
    m_records.push_back(record);
    m_changed = true;
    return true;
}

void IpCamRegister::Remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_records.erase(m_records.begin() + index);
    m_changed = true;
}
