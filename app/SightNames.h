// The checks a new name of a sight or canvas object must pass, and the default sight names.
#pragma once

#include <QString>
#include <QStringList>

/// Not empty, an ASCII letter first, then ASCII letters, 0-9 or "_" (upper-case letters pass, as
/// the lower-cased check always let them); a blank, a hyphen, a GBK character or a letter that
/// only lower-cases to ASCII (U+212A) fails. Thread: any.
bool IsValidIdentifier(const QString& name);

/// "sight%d" with the smallest n >= 1 that none of `otherSightNames` equals (case-sensitive).
/// The caller passes the names of every open sight except the one being named.
QString MakeUniqueSightName(const QStringList& otherSightNames);
/// True when none of `otherSightNames` equals `name` (case-sensitive).
bool IsSightNameFree(const QStringList& otherSightNames, const QString& name);
