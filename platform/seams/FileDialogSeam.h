// Open and save file dialogs behind one interface, so tests can answer them and see what was asked.
#pragma once

#include <QString>

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString caption;
    QString folder;         ///< the folder it opens in; empty: the current folder
    QString fileName;       ///< a proposed name (save) or preselected file (open)
    QString filter;         ///< Qt form: "位图(*.bmp);;所有文件(*.*)"
    QString defaultSuffix;  ///< appended to a saved name without one; empty: the chosen filter's first pattern
};

struct FileDialogAnswer {
    QString path;            ///< empty: cancelled
    QString selectedFilter;  ///< the filter the user chose, as written in the request
    bool Accepted() const { return !path.isEmpty(); }
};

/// Shows one modal file dialog and returns the chosen path. Thread: GUI.
class FileDialogHost {
public:
    virtual ~FileDialogHost() = default;
    virtual FileDialogAnswer Ask(const FileDialogRequest& request) = 0;
};

/// Installs the host every file dialog goes to (borrowed; nullptr removes it). Thread: GUI.
void SetFileDialogHost(FileDialogHost* host);
FileDialogHost* CurrentFileDialogHost();

/// Asks the installed host; without one the request is logged and cancelled. Thread: GUI.
FileDialogAnswer AskFileDialog(const FileDialogRequest& request);

/// Converts a Windows filter ("位图(*.bmp)|*.bmp|所有文件(*.*)|*.*||") to Qt's form
/// ("位图(*.bmp);;所有文件(*.*)"); a filter already in Qt's form comes back unchanged.
QString QtFilterFromWindows(const QString& windowsFilter);

/// The first pattern's suffix of one Qt filter entry ("图像(*.png *.jpg)" gives "png"); empty for "*.*".
QString SuffixOfFilter(const QString& filterEntry);

/// `path` with `suffix` appended when its file name has no suffix of its own.
QString WithDefaultSuffix(const QString& path, const QString& suffix);
