// Stem-and-number naming used whenever an element joins a list.
#include "UniqueName.h"

#include <limits>

namespace {

// Far below the int64 limit, so counting up from a saturated number never overflows.
constexpr std::int64_t kMaxNameNumber = std::numeric_limits<std::int32_t>::max();

}  // namespace

NameParts SplitTrailingNumber(const QString& name)
{
    int start = name.size();
    // Only ASCII digits are accepted, because the subtraction of '0' below reads nothing else.
    while (start > 0 && name.at(start - 1).isDigit() && name.at(start - 1).unicode() < 128)
        --start;
    NameParts parts;
    parts.stem = name.left(start);
    std::int64_t value = 0;
    for (int i = start; i < name.size(); ++i) {
        value = value * 10 + (name.at(i).unicode() - '0');
        // Saturates at the int32 maximum: "a99999999999" splits to stem "a" and 2147483647.
        if (value > kMaxNameNumber) {
            value = kMaxNameNumber;
            break;
        }
    }
    // No run or a zero value gives 1, and leading zeros drop: "tool" and "tool0" give ("tool", 1),
    // "tool007" gives ("tool", 7).
    parts.number = value < 1 ? 1 : value;
    return parts;
}

QString MakeUniqueName(const QString& wanted, const std::function<bool(const QString&)>& taken)
{
    if (wanted.isEmpty())
        return QString();
    const NameParts parts = SplitTrailingNumber(wanted);
    // Counts up from the wanted number: "tool3" with tool3 and tool4 taken gives tool5; a null
    // `taken` accepts the first candidate.
    for (std::int64_t number = parts.number;; ++number) {
        const QString candidate = parts.stem + QString::number(number);
        if (!taken || !taken(candidate))
            return candidate;
    }
}

void UniqueNameIndex::Clear()
{
    m_names.clear();
    m_firstFree.clear();
}

void UniqueNameIndex::Add(const QString& name) { m_names.insert(name); }

QString UniqueNameIndex::MakeUnique(const QString& wanted)
{
    if (wanted.isEmpty())
        return QString();
    const NameParts parts = SplitTrailingNumber(wanted);
    // operator[] creates a zero hint for a new stem, raised to 1 here.
    std::int64_t& firstFree = m_firstFree[parts.stem];
    if (firstFree < 1)
        firstFree = 1;
    // The advanced hint is kept for later calls on the same stem, which stays correct only while
    // names are added and not removed.
    while (m_names.contains(parts.stem + QString::number(firstFree)))
        ++firstFree;
    // With tool1..tool3 held the hint is 4, so "tool2" gives tool4, while "tool9" scans upward
    // from 9. The result is not added to the index; until the caller adds it, the next call
    // returns the same name.
    if (parts.number <= firstFree)
        return parts.stem + QString::number(firstFree);  // every number from `number` up to it is taken
    for (std::int64_t number = parts.number;; ++number) {
        const QString candidate = parts.stem + QString::number(number);
        if (!m_names.contains(candidate))
            return candidate;
    }
}
