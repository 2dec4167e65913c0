// The shipped Mockgrab sample images, copied into a test's program folder so the default sight opens.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#ifndef QUEL_SOURCE_DIR
#error "the test target defines QUEL_SOURCE_DIR"
#endif

/// Copies every sample into `folder` (which must exist); false when one did not copy.
inline bool CopySampleImages(const QString& folder)
{
    const QDir samples(QStringLiteral(QUEL_SOURCE_DIR "/res/zol/resource/defacam"));
    bool copied = true;
    for (const QString& name : samples.entryList(QDir::Files))
        copied = QFile::copy(samples.filePath(name), folder + QLatin1Char('/') + name) && copied;
    return copied;
}
