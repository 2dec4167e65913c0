// The shell tree of folders and files, with an optional list of accepted file extensions.
#pragma once

#include <QStringList>
#include <QTreeView>

class QFileSystemModel;
class QSortFilterProxyModel;

/// A tree of the file system rooted at "/" that lists files beside folders. Files are listed only
/// when their extension is in the filter (an empty filter lists every file); folders always are.
/// The tree opens on the user's home folder (the desktop's place here). Thread: GUI.
class CFileShellTreeCtrl : public QTreeView {
    Q_OBJECT
public:
    explicit CFileShellTreeCtrl(QWidget* parent = nullptr);
    ~CFileShellTreeCtrl() override;

    /// "" clears the filter; otherwise each "|"-separated piece (the last one included) is appended.
    void SetFileFilter(const QString& list);
    QStringList FileFilter() const { return m_filter; }
    /// True for an empty filter; otherwise the text after the last "." must equal an entry (letter
    /// case counts); a name without "." is refused.
    static bool IsFileAccepted(const QStringList& filter, const QString& displayName);
    bool IsFileAccepted(const QString& displayName) const { return IsFileAccepted(m_filter, displayName); }
    /// Lists files (the default) or folders only.
    void SetShowFiles(bool show);

    /// The path of `item` (the selected item when invalid); false when there is no item.
    bool GetItemPath(QString& path, const QModelIndex& item = QModelIndex()) const;
    /// Selects and shows the item of an existing path; false when the tree has no such item.
    bool SelectPath(const QString& path);

signals:
    /// The selected item changed (TVN_SELCHANGED).
    void SelectionChanged();

private:
    void Refilter();

    QFileSystemModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    QStringList m_filter;
    bool m_showFiles = true;
};
