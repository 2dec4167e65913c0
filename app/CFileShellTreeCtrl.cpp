// The shell tree: a file-system model behind a proxy that applies the extension filter.
#include "CFileShellTreeCtrl.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSortFilterProxyModel>

namespace {

class ExtensionProxy : public QSortFilterProxyModel {
public:
    // owned by the tree, which it reads the filter from
    explicit ExtensionProxy(CFileShellTreeCtrl* tree) : QSortFilterProxyModel(tree), m_tree(tree) {}
    void Invalidate() { invalidateFilter(); }

protected:
    // Folders always pass, even empty ones, so the user can walk down to the files. Files pass
    // only through the tree's extension test. The static_cast holds because the constructor sets a
    // QFileSystemModel as the source.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* model = static_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex index = model->index(row, 0, parent);
        return model->isDir(index) || m_tree->IsFileAccepted(model->fileName(index));
    }

private:
    const CFileShellTreeCtrl* m_tree;
};

}  // namespace

CFileShellTreeCtrl::CFileShellTreeCtrl(QWidget* parent) : QTreeView(parent)
{
    m_model = new QFileSystemModel(this);
    m_model->setRootPath(QStringLiteral("/"));
    m_model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    m_proxy = new ExtensionProxy(this);
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);
    // Keeps only the name column; the model's other columns are hidden.
    for (int column = 1; column < m_model->columnCount(); ++column)
        hideColumn(column);
    header()->hide();
    setContextMenuPolicy(Qt::NoContextMenu);  // no shell context menu
    // Connected after setModel, because setModel installs the selection model this signal comes
    // from.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { emit SelectionChanged(); });
    // The home folder may not be indexed yet; when its index is invalid the tree simply opens
    // collapsed.
    const QModelIndex home = m_proxy->mapFromSource(m_model->index(QDir::homePath()));
    if (home.isValid()) {
        expand(home);
        scrollTo(home);
    }
}

CFileShellTreeCtrl::~CFileShellTreeCtrl() = default;

void CFileShellTreeCtrl::SetFileFilter(const QString& list)
{
    // Not a replacement: calling with "bmp|jpg" and then "png" leaves three entries. Only ""
    // empties the list.
    if (list.isEmpty())
        m_filter.clear();
    else
        m_filter << list.split(QLatin1Char('|'));
    // The proxy does not see filter changes by itself, so the rows are filtered again here.
    Refilter();
}

bool CFileShellTreeCtrl::IsFileAccepted(const QStringList& filter, const QString& displayName)
{
    if (filter.isEmpty())
        return true;
    // The last dot decides. "scan.tar.bmp" gives "bmp", while "scan.JPG" against the entry "jpg"
    // is refused because letter case counts.
    const int dot = displayName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString extension = displayName.mid(dot + 1);
    return filter.contains(extension, Qt::CaseSensitive);
}

void CFileShellTreeCtrl::SetShowFiles(bool show)
{
    m_showFiles = show;
    // With files off the source model drops them, so the extension filter then has nothing to act
    // on.
    m_model->setFilter(show ? QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot : QDir::AllDirs | QDir::NoDotAndDotDot);
    Refilter();
}

void CFileShellTreeCtrl::Refilter() { static_cast<ExtensionProxy*>(m_proxy)->Invalidate(); }

bool CFileShellTreeCtrl::GetItemPath(QString& path, const QModelIndex& item) const
{
    // Cleared first, so a false return always leaves an empty path.
    path.clear();
    const QModelIndex index = item.isValid() ? item : currentIndex();
    if (!index.isValid())
        return false;
    // Tree indexes belong to the proxy and must be mapped back before the file-system model can
    // give the path.
    path = m_model->filePath(m_proxy->mapToSource(index));
    return true;
}

bool CFileShellTreeCtrl::SelectPath(const QString& path)
{
    // Invalid when the file is filtered out or the path is not in the model, and then nothing is
    // selected.
    const QModelIndex index = m_proxy->mapFromSource(m_model->index(path));
    if (!index.isValid())
        return false;
    scrollTo(index);
    setCurrentIndex(index);
    return true;
}
