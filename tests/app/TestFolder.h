// A temporary program folder for one test: AppFolder points at it while the object lives.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TestFolder {
public:
    TestFolder();  ///< creates the folder with a tmp sub-folder and sets AppFolder
    ~TestFolder(); ///< restores AppFolder
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    QString Path(const QString& relative = QString()) const;
    void Write(const QString& relative, const QByteArray& bytes) const;
    QByteArray Read(const QString& relative) const;
    bool Exists(const QString& relative) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
