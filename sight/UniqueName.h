// Unique element names within one list: stem plus the first free number.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>

/// A name split at its trailing run of decimal digits. The number is the run's value, 1 when
/// there is no run or its value is below 1; a run too long for the type saturates (no overflow).
struct NameParts {
    QString stem;
    std::int64_t number = 1;
};
NameParts SplitTrailingNumber(const QString& name);

/// The first "%s%d" of the wanted name's stem and number, counting up, for which `taken` is false.
/// Comparison is the caller's (the sight compares exactly). An empty wanted name gives an empty
/// result. Pure apart from `taken`.
QString MakeUniqueName(const QString& wanted, const std::function<bool(const QString&)>& taken);

/// The names of one list with, per stem, the lowest number that may still be free, so that naming
/// many copies of one element stays linear. Every number of a stem below its hint is taken. The
/// owner rebuilds it after removals or renames. Not thread-safe.
class UniqueNameIndex {
public:
    void Clear();
    void Add(const QString& name);
    bool Contains(const QString& name) const { return m_names.contains(name); }
    int Count() const { return static_cast<int>(m_names.size()); }
    /// What MakeUniqueName gives for `wanted` against the names held.
    QString MakeUnique(const QString& wanted);

private:
    QSet<QString> m_names;
    QHash<QString, std::int64_t> m_firstFree;  // per stem
};
