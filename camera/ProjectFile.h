// The project file (.ybx): header, task type, hook scripts and one record and body per sight.
#pragma once

#include <QString>
#include <QStringList>

class CSightView;
class ZkStream;

/// The camera a sight was made from, as a project stores it.
struct ProjectSightRecord {
    QString module;
    int deviceIndex = 0;
    QString source;
};

/// What the project codec needs of the application's sights; the main frame implements it over
/// the sight array, tests over plain sight views. Thread: GUI.
class ProjectSights {
public:
    virtual ~ProjectSights() = default;

    // --- writing ---
    virtual int Count() const = 0;
    virtual CSightView* View(int index) const = 0;
    /// The record to store for a sight: its camera's, or the record a fallback sight keeps.
    virtual ProjectSightRecord Record(int index) const = 0;

    // --- reading ---
    /// Opens a sight for a record (kind 1 virtual, 0 otherwise, with the source to open); falls
    /// back to the default image folder. Null when no sight could be opened at all.
    virtual CSightView* Open(int kind, const QString& module, const QString& source) = 0;
    /// The camera module the opened sight runs on.
    virtual QString ModuleOf(CSightView* view) const = 0;
    /// The names of every sight but this one.
    virtual QStringList OtherSightNames(CSightView* view) const = 0;
    /// A physical record that opened as the Mockgrab fallback: the sight keeps `stored`, which
    /// the writer stores until the operator changes the source; `frameFile` (may be empty) is the
    /// stored frame saved under tmp, which becomes the sight's source.
    virtual void KeepRecord(CSightView* view, const ProjectSightRecord& stored, const QString& frameFile) = 0;
};

/// What a read or write came to; `message` is the text the user is shown ("打开文件错误", the
/// version texts, "保存文件错误"), empty on success.
struct ProjectFileStatus {
    bool ok = false;
    QString message;
};

/// The file's versions; written always, read up to these.
constexpr int kProjectMajorVersion = 2;
constexpr int kProjectMinorVersion = 3;

/// Writes the whole project (InspectTaskType and the three scripts from the globals). A failure
/// leaves the previous file byte for byte.
ProjectFileStatus WriteProjectFile(const QString& path, ProjectSights& sights);
/// Reads a project, opening one sight per record in addition to those open; InspectTaskType and
/// the scripts are set as they are read. On failure the sights opened so far stay (the caller
/// closes them). The stored frame of a physical record that fell back to Mockgrab is saved as
/// `tmpFolder`/<sight>.bmp.
ProjectFileStatus ReadProjectFile(const QString& path, ProjectSights& sights, const QString& tmpFolder);

/// The script block: the length in bytes plus one, then the text.
int WriteScriptText(ZkStream* stream, const QString& text);
/// Fails on a length of 0 or less, or one that is not the string's length plus one; nothing is
/// allocated for the length before the string's own checked length is read.
int ReadScriptText(ZkStream* stream, QString& text);
