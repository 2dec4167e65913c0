// The register of network IP cameras (cameras/ipcam.regdb): 608-byte records in a tagged-object file.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

/// One register record, stored byte for byte. Texts are UTF-8, NUL-terminated.
struct IpCamRecord {
    char description[128];
    char link[256];
    std::uint8_t reserved[224];  ///< zero in records made here; bytes read from the file go back unchanged
};
static_assert(sizeof(IpCamRecord) == 608, "the stored record size");

/// AppFolder + "/cameras/ipcam.regdb".
QString IpCamRegisterPath();

/// The register in memory. Load reads the file: object 190426 holding a count (0..512) and one
/// object 190427 per record with its 608-byte block. A missing file is an empty register; a
/// damaged one (count out of range, short file, wrong tag) is empty too, logged once, and left as
/// it is on disk until a camera is added or removed. Save writes only after a change, atomically,
/// mode 0600. In memory a link holds its password; on disk it holds the link without it, the
/// password being kept in the user's secret store (`CameraLinkToStore`, `CameraLinkToOpen`); a
/// register whose links still hold their passwords counts as changed, so the next save moves
/// them. Thread: GUI (one user).
class IpCamRegister {
public:
    static constexpr int kMaxRecords = 512;
    static constexpr int kDescriptionBytes = 126;
    static constexpr int kLinkBytes = 254;

    explicit IpCamRegister(QString path = IpCamRegisterPath());

    /// True when the file was read or is missing; false (register empty) when it is damaged.
    bool Load();
    /// Writes the register when it changed since Load or the last Save; true when nothing had to be
    /// written or the write succeeded.
    bool Save();

    int Count() const { return static_cast<int>(m_records.size()); }
    bool IsFull() const { return Count() >= kMaxRecords; }
    bool IsChanged() const { return m_changed; }
    QString Description(int index) const;
    QString Link(int index) const;
    const IpCamRecord& Record(int index) const { return m_records.at(static_cast<std::size_t>(index)); }

    /// Appends a record, each text cut on a character boundary (126 and 254 bytes); false when full.
    bool Add(const QString& description, const QString& link);
    /// Removes one record; later records move one place down. Out of range: nothing.
    void Remove(int index);

private:
    QString m_path;
    std::vector<IpCamRecord> m_records;
    bool m_changed = false;
};

/// The longest prefix of `text`'s UTF-8 bytes of at most `maxBytes` bytes that ends on a
/// character boundary.
QByteArray Utf8Prefix(const QString& text, int maxBytes);
