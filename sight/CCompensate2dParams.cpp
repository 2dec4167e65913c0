// The compensation record's stored form.
#include "CCompensate2dParams.h"

#include "CDiskHelper.h"
#include "StreamLimits.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Stores the double's bits byte by byte, low byte first, so the stored form does not depend on the
// machine's byte order. GetDouble reverses this.
void PutDouble(std::uint8_t* out, double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

double GetDouble(const std::uint8_t* in)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

bool ReadText(ZkStream* s, QString* text)
{
    std::string bytes;
    // The read is bounded by kMaxCompensationTextBytes.
    if (!CDiskHelper::Read(s, &bytes, kMaxCompensationTextBytes))
        return false;
    *text = QString::fromStdString(bytes);
    return true;
}
bool WriteText(ZkStream* s, const QString& text)
{
    return CDiskHelper::Write(s, text.toStdString(), kMaxCompensationTextBytes) != 0;
}

}  // namespace

// The field order must match Read: mode, alignImage, referenceLearned, both reference coordinates
// in one 16-byte block, angle, note, rotation, the two mark names, then the count and the tool
// names. Returns 0 at the first failed write.
int CCompensate2dParams::Write(ZkStream* s) const
{
    std::uint8_t block[16];
    PutDouble(block, referenceX);
    PutDouble(block + 8, referenceY);
    if (!CDiskHelper::Write(s, mode) || !CDiskHelper::Write(s, alignImage) ||
        !CDiskHelper::Write(s, referenceLearned) || !CDiskHelper::Write(s, block, sizeof block) ||
        !CDiskHelper::Write(s, referenceAngle) || !WriteText(s, note) || !CDiskHelper::Write(s, rotation) ||
        !WriteText(s, mark1Name) || !WriteText(s, mark2Name) ||
        !CDiskHelper::Write(s, static_cast<int>(toolNames.size())))
        return 0;
    for (const QString& name : toolNames)
        if (!WriteText(s, name))
            return 0;
    return 1;
}

// Commits in stages. referenceLearned is read in directly, the reference point is set after its
// finite check, and the other fields are set only after all the texts are read. A failure partway
// keeps the stages already applied.
int CCompensate2dParams::Read(ZkStream* s)
{
    int readMode = 0, readAlign = 0, readRotation = 0;
    std::uint8_t block[16];
    QString readNote, mark1, mark2;
    if (!CDiskHelper::Read(s, &readMode) || !CDiskHelper::Read(s, &readAlign) ||
        !CDiskHelper::Read(s, &referenceLearned) || !CDiskHelper::ReadBlock(s, block, sizeof block))
        return 0;
    const double x = GetDouble(block), y = GetDouble(block + 8);
    // A NaN or infinite coordinate rejects the record before either one is stored.
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0;
    referenceX = x;
    referenceY = y;
    double angle = 0.0;
    if (!CDiskHelper::Read(s, &angle) || !std::isfinite(angle))
        return 0;
    referenceAngle = angle;
    if (!ReadText(s, &readNote) || !CDiskHelper::Read(s, &readRotation) || !ReadText(s, &mark1) ||
        !ReadText(s, &mark2))
        return 0;
    note = readNote;
    mode = readMode;
    rotation = readRotation;
    mark1Name = mark1;
    mark2Name = mark2;
    alignImage = readAlign;
    toolNames.clear();
    int count = 0;
    // A negative count fails, and by then toolNames has already been cleared.
    if (!CDiskHelper::Read(s, &count) || count < 0)
        return 0;
    for (int i = 0; i < count; ++i) {  // no reserve: the count is the file's word, the names are not yet read
        QString name;
        if (!ReadText(s, &name))
            return 0;
        toolNames.push_back(name);
    }
    return 1;
}
