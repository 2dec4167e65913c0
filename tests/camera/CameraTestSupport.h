// Shared fixtures of the sight-frame tests: a temporary program folder and images of one value.
#pragma once

#include "AppGlobals.h"
#include "ZkImage.h"
#include "ZkImageFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

/// A program folder for one test (with tmp, cameras and resource/defacam); AppFolder points at it
/// while the object lives.
class ProgramFolder {
public:
    ProgramFolder() : m_previous(AppFolder)
    {
        for (const char* sub : {"tmp", "cameras", "resource/defacam"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
        AppFolder = m_dir.path();
    }
    ~ProgramFolder() { AppFolder = m_previous; }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    QString Path(const QString& relative = QString()) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + relative;
    }
    void Write(const QString& relative, const QByteArray& bytes) const
    {
        QFile file(Path(relative));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

struct ImageDeleter {
    void operator()(ZkImageRec* image) const { zkDestroyImage(image); }
};
using ImageHolder = std::unique_ptr<ZkImageRec, ImageDeleter>;

/// An image of one byte value everywhere, so a frame tells which file it came from.
inline ImageHolder MakeFilled(int type, int width, int height, int value)
{
    ImageHolder image(zkCreateImage(type, width, height));
    std::memset(zkiGetData(image.get()), value, zkiGetSize(image.get()));
    return image;
}

inline bool WriteFilled(const QString& path, int type, int width, int height, int value)
{
    return zkSaveImage(MakeFilled(type, width, height, value).get(), path.toUtf8().constData()) != 0;
}

/// The first byte of an image's pixels; -1 for none.
inline int FirstByte(ZkImage image) { return image && zkiGetSize(image) ? zkiGetData(image)[0] : -1; }
