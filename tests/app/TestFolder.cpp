// The temporary program folder of the app tests.
#include "TestFolder.h"

#include "AppGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// m_previous captures AppFolder in the initialiser list, before the body overwrites it, so the
// destructor can restore it. The "XXXXXX" template makes QTemporaryDir pick a unique folder, which
// it removes when it is destroyed.
TestFolder::TestFolder() : m_dir(QDir::tempPath() + QStringLiteral("/zoltest-XXXXXX")), m_previous(AppFolder)
{
    QDir(m_dir.path()).mkpath(QStringLiteral("tmp"));
    AppFolder = m_dir.path();
}

// Restoring the captured value lets nested TestFolders unwind in reverse order.
TestFolder::~TestFolder() { AppFolder = m_previous; }

QString TestFolder::Path(const QString& relative) const
{
    // An empty relative path stands for the folder itself.
    return relative.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + relative;
}

void TestFolder::Write(const QString& relative, const QByteArray& bytes) const
{
    // Parent folders are created first, so nested paths like "fresh/tmp/x" can be written. A
    // failed open is ignored silently.
    QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
    QFile file(Path(relative));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray TestFolder::Read(const QString& relative) const
{
    QFile file(Path(relative));
    // A missing or unreadable file reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestFolder::Exists(const QString& relative) const { return QFileInfo::exists(Path(relative)); }
