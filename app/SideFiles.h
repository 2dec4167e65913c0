// Names for files kept beside the ones they stand for: a refused file set aside, a recovery copy.
#pragma once

#include <QDateTime>
#include <QString>

/// `folder/stem-tag-yyyyMMdd-HHmmss.suffix` at `when`, with "-2", "-3", ... before the suffix
/// while that name is taken; no file is made. Thread: any.
QString FreeSideFilePath(const QString& folder, const QString& stem, const QString& tag, const QString& suffix,
                         const QDateTime& when = QDateTime::currentDateTime());
