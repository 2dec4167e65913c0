// A network camera link's password, kept out of the files that store the link.
#pragma once

#include <QString>

/// A link split at the password of its "user:password@" part.
struct LinkPassword {
    QString stored;    ///< the link with the password removed: "scheme://user:@host..."
    QString password;  ///< empty when the link has none
};

/// Splits "scheme://user:password@host/..." into "scheme://user:@host/..." and the password,
/// byte for byte. A link without a password in its "user:password@" part comes back whole, with
/// an empty password; so does a stored link, whose "user:" is followed by "@" at once.
LinkPassword SplitLinkPassword(const QString& link);
/// Puts `password` into the empty "user:@" of a stored link; the link as it is otherwise.
QString JoinLinkPassword(const QString& stored, const QString& password);

/// The form of a link to write into a project or the IP-camera register: its password moved into
/// the Secret Service, or into the user's own 0600 file when no keyring is usable, keyed by the
/// stored form. A password that cannot be kept anywhere stays in the link (one log line), so a
/// save never loses it. Thread: GUI.
QString CameraLinkToStore(const QString& link);
/// The link to open from what a file holds: the password found under the stored form put back.
/// When none is found (a project moved to another machine) the link opens without it and a log
/// line says so. A link that still carries its password (an older file) opens as it is.
/// Thread: GUI.
QString CameraLinkToOpen(const QString& stored);
