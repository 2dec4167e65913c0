// The settings layer over the private-profile functions.
#include "Settings.h"

#include "AppGlobals.h"
#include "NumberText.h"
#include "PrivateProfile.h"
#include "ProfileKey.h"
#include "TextCodec.h"

#include <QFile>

#include <cassert>
#include <cstring>
#include <vector>

namespace {

// Section, key and text go to the profile functions as GBK bytes, and read results come back
// through FromGbk, so callers only see UTF-8 QStrings.
std::string Gbk(const QString& text) { return TextCodec::Utf8ToGbk(text.toStdString()); }

QString FromGbk(const std::string& gbk) { return QString::fromStdString(TextCodec::GbkToUtf8(gbk)); }

// The path uses the file-system encoding, not GBK: it names the file, not a value in it.
std::string PathBytes() { return QFile::encodeName(ProfilePath()).toStdString(); }

// A size of 0 or below falls back to 256 bytes, the same as the readers' default argument.
int BufferOf(int bufferSize) { return bufferSize > 0 ? bufferSize : 256; }

const char* PageDefault(const ProfileKey& key)
{
    // In a debug build a key without the needed default stops here; a release build reads with ""
    // instead.
    assert(key.pageDefault && "no option page reads this key");
    return key.pageDefault ? key.pageDefault : "";
}

const char* ReadDefault(const ProfileKey& key)
{
    assert(key.readDefault && "this key has no fixed default; pass the reader's own");
    return key.readDefault ? key.readDefault : "";
}

QString SectionOf(const ProfileKey& key)
{
    // A section holding '%' is a per-camera pattern; those keys go through ReadCameraInt and
    // WriteCameraInt, which build the section themselves.
    assert(!std::strchr(key.section, '%') && "a per-camera key: use ReadCameraInt");
    return QString::fromLatin1(key.section);
}

}  // namespace

QString ProfilePath() { return AppFolder + QStringLiteral("/plorin.ini"); }

QString CameraSection(int deviceIndex) { return QStringLiteral("CAMERA%1").arg(deviceIndex); }

int ProfileReadInt(const QString& section, const QString& key, int defaultValue)
{
    const std::string path = PathBytes();
    return GetPrivateProfileIntA(Gbk(section).c_str(), Gbk(key).c_str(), defaultValue, path.c_str());
}

QString ProfileReadText(const QString& section, const QString& key, const QString& defaultText, int bufferSize)
{
    const std::string path = PathBytes();
    std::vector<char> buffer(static_cast<std::size_t>(BufferOf(bufferSize)));
    const std::uint32_t n = GetPrivateProfileStringA(Gbk(section).c_str(), Gbk(key).c_str(), Gbk(defaultText).c_str(),
                                                     buffer.data(), static_cast<std::uint32_t>(buffer.size()),
                                                     path.c_str());
    // Builds the result from the n bytes the reader reports rather than scanning for a terminator.
    return FromGbk(std::string(buffer.data(), n));
}

double ProfileReadReal(const QString& section, const QString& key, const QString& defaultText, int bufferSize)
{
    // Goes through the text reader, so the value is cut to the buffer before parsing: with a
    // 4-byte buffer "123.5" is parsed as "123".
    return NumberText::ParseDouble(ProfileReadText(section, key, defaultText, bufferSize).toStdString());
}

bool ProfileWriteText(const QString& section, const QString& key, const QString& value)
{
    const std::string path = PathBytes();
    return WritePrivateProfileStringA(Gbk(section).c_str(), Gbk(key).c_str(), Gbk(value).c_str(), path.c_str());
}

bool ProfileWriteInt(const QString& section, const QString& key, int value)
{
    return ProfileWriteText(section, key, QString::number(value));
}

bool ProfileWriteReal(const QString& section, const QString& key, double value)
{
    // Formatted with "%f", so 0.5 is stored as "0.500000".
    return ProfileWriteText(section, key, QString::fromStdString(NumberText::FormatDouble("%f", value)));
}

int ReadProfileInt(const ProfileKey& key)
{
    // The key record's default is text, parsed with ParseInt before the integer read; the page
    // readers do the same with their own default.
    return ProfileReadInt(SectionOf(key), key.name, NumberText::ParseInt(ReadDefault(key)));
}

QString ReadProfileText(const ProfileKey& key)
{
    return ProfileReadText(SectionOf(key), QString::fromUtf8(key.name), QString::fromUtf8(ReadDefault(key)),
                           key.bufferSize);
}

double ReadProfileReal(const ProfileKey& key)
{
    return ProfileReadReal(SectionOf(key), key.name, QString::fromUtf8(ReadDefault(key)), key.bufferSize);
}

int ReadPageInt(const ProfileKey& key)
{
    return ProfileReadInt(SectionOf(key), key.name, NumberText::ParseInt(PageDefault(key)));
}

QString ReadPageText(const ProfileKey& key)
{
    // A page buffer of 0 or below falls back to the key's run-time buffer, and that in turn to 256
    // through BufferOf.
    return ProfileReadText(SectionOf(key), key.name, QString::fromUtf8(PageDefault(key)),
                           key.pageBufferSize > 0 ? key.pageBufferSize : key.bufferSize);
}

double ReadPageReal(const ProfileKey& key)
{
    return ProfileReadReal(SectionOf(key), key.name, QString::fromUtf8(PageDefault(key)),
                           key.pageBufferSize > 0 ? key.pageBufferSize : key.bufferSize);
}

// A key with no restore value gives 0; the text and real restores likewise give an empty text and
// 0.0.
int RestoreInt(const ProfileKey& key) { return key.restoreValue ? NumberText::ParseInt(key.restoreValue) : 0; }

QString RestoreText(const ProfileKey& key)
{
    return key.restoreValue ? QString::fromUtf8(key.restoreValue) : QString();
}

double RestoreReal(const ProfileKey& key)
{
    return key.restoreValue ? NumberText::ParseDouble(key.restoreValue) : 0.0;
}

bool WriteProfileInt(const ProfileKey& key, int value) { return ProfileWriteInt(SectionOf(key), key.name, value); }

bool WriteProfileReal(const ProfileKey& key, double value) { return ProfileWriteReal(SectionOf(key), key.name, value); }

bool WriteProfileText(const ProfileKey& key, const QString& value)
{
    return ProfileWriteText(SectionOf(key), key.name, value);
}

int ReadCameraInt(const ProfileKey& key, int deviceIndex, int defaultValue)
{
    // No SectionOf here: the section comes from the device index, device 2 giving "CAMERA2", so
    // the key's own section is not used.
    return ProfileReadInt(CameraSection(deviceIndex), key.name, defaultValue);
}

bool WriteCameraInt(const ProfileKey& key, int deviceIndex, int value)
{
    return ProfileWriteInt(CameraSection(deviceIndex), key.name, value);
}
