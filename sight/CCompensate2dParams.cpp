// The compensation record: reset rules and its stored form.
#include "CCompensate2dParams.h"

#include "CDiskHelper.h"
#include "StreamLimits.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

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

bool ReadText(ZkStream* s, std::string* text) { return CDiskHelper::Read(s, text, kMaxCompensationTextBytes) != 0; }
bool WriteText(ZkStream* s, const std::string& text)
{
    return CDiskHelper::Write(s, text, kMaxCompensationTextBytes) != 0;
}

}  // namespace

void CCompensate2dParams::Reset()
{
    m_mode = m_rotation = m_alignImage = m_referenceLearned = 0;
    m_referenceX = m_referenceY = m_referenceAngle = 0.0;
    m_dx = m_dy = m_centerX = m_centerY = m_dAngle = 0.0;
    m_toolNames.clear();
    ClearResolved();
}

void CCompensate2dParams::ClearResolved()
{
    m_mark1 = m_mark2 = nullptr;
    m_toolsToMove.clear();
}

int CCompensate2dParams::Write(ZkStream* s) const
{
    std::uint8_t block[16];
    PutDouble(block, m_referenceX);
    PutDouble(block + 8, m_referenceY);
    if (!CDiskHelper::Write(s, m_mode) || !CDiskHelper::Write(s, m_alignImage) ||
        !CDiskHelper::Write(s, m_referenceLearned) || !CDiskHelper::Write(s, block, sizeof block) ||
        !CDiskHelper::Write(s, m_referenceAngle) || !WriteText(s, m_note) || !CDiskHelper::Write(s, m_rotation) ||
        !WriteText(s, m_mark1Name) || !WriteText(s, m_mark2Name) ||
        !CDiskHelper::Write(s, static_cast<int>(m_toolNames.size())))
        return 0;
    for (const std::string& name : m_toolNames)
        if (!WriteText(s, name))
            return 0;
    return 1;
}

int CCompensate2dParams::Read(ZkStream* s)
{
    int mode = 0, alignImage = 0, rotation = 0;
    std::uint8_t block[16];
    std::string note, mark1, mark2;
    if (!CDiskHelper::Read(s, &mode) || !CDiskHelper::Read(s, &alignImage) ||
        !CDiskHelper::Read(s, &m_referenceLearned) || !CDiskHelper::ReadBlock(s, block, sizeof block))
        return 0;
    const double x = GetDouble(block), y = GetDouble(block + 8);
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0;
    m_referenceX = x;
    m_referenceY = y;
    double angle = 0.0;
    if (!CDiskHelper::Read(s, &angle) || !std::isfinite(angle))
        return 0;
    m_referenceAngle = angle;
    if (!ReadText(s, &note) || !CDiskHelper::Read(s, &rotation) || !ReadText(s, &mark1) || !ReadText(s, &mark2))
        return 0;
    m_note = note;
    m_mode = mode;
    m_rotation = rotation;
    m_mark1Name = mark1;
    m_mark2Name = mark2;
    m_alignImage = alignImage;
    m_toolNames.clear();
    int count = 0;
    if (!CDiskHelper::Read(s, &count) || count < 0)
        return 0;
    for (int i = 0; i < count; ++i) {  // no reserve: the count is the file's word, the names are not yet read
        std::string name;
        if (!ReadText(s, &name))
            return 0;
        m_toolNames.push_back(std::move(name));
    }
    return 1;
}
