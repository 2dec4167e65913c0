// The checks a new name of a sight or canvas object must pass, and the default sight names.
#pragma once

#include <QString>
#include <QStringList>

/// On a lower-cased copy: not empty, a letter a-z first, then a-z, 0-9 or "_". Upper-case letters
/// therefore pass; a blank, a hyphen or a GBK character fails. Thread: any.
bool IsValidIdentifier(const QString& name);

/// "sight%d" with the smallest n >= 1 that none of `otherSightNames` equals (case-sensitive).
/// The caller passes the names of every open sight except the one being named.
QString MakeUniqueSightName(const QStringList& otherSightNames);
/// True when none of `otherSightNames` equals `name` (case-sensitive).
bool IsSightNameFree(const QStringList& otherSightNames, const QString& name);
