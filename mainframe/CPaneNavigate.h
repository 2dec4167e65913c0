// The sight navigator pane of the main window: a tree of the sights and their elements.
#pragma once

#include <QDockWidget>

class CChildFrame;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

/// One root per sight ("视场[module]:name", lower-cased) with the groups "二次元", "标识控件" and
/// "测量算子", and one item per element under the group of its category. Each item keeps its real
/// name and its item data (roots 0x1000 | device index, groups 0x3000/0x5000/0x9000, elements their
/// category) in item roles, and items are found by that name, exactly but case-folded. The tree is
/// filled only through the operations below; its commands are carried out by the sight frames and
/// the sight registry. Thread: GUI.
class CPaneNavigate : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kPaneId = 318;
    static constexpr int kNameRole = 0x0100 + 1;  ///< Qt::UserRole + 1: the sight's or element's real name
    static constexpr int kDataRole = 0x0100 + 2;  ///< the item data

    /// Navigator commands (the context menus' ids).
    enum Command : int {
        kCmdElementOptions = 33322,
        kCmdRename = 33330,
        kCmdDeleteElement = 33253,
        kCmdToggleVisible = 33254,
        kCmdActivateSight = 33318,
        kCmdDeleteSight = 33319,
    };

    explicit CPaneNavigate(QWidget* parent);

    /// Appends a sight's root and groups, expanded; nothing when the sight already has a root.
    void AddSight(const QString& module, const QString& sightName, int deviceIndex);
    /// Deletes a sight's root with everything under it; nothing when none matches.
    void RemoveSight(const QString& sightName);
    /// Appends an element item at the end of its category's group (`name` empty: the text's name part).
    void AddElement(const QString& sightName, int category, const QString& text, const QString& name = QString());
    /// Deletes the element item of that name in its category's group; nothing when none matches.
    void RemoveElement(const QString& sightName, int category, const QString& name);
    /// Deletes every item of a category's group.
    void ClearGroup(const QString& sightName, int category);
    /// The part before the text's first colon stays and the new name follows it; a bare mark name
    /// is replaced; other texts stay. The item's name role always takes the new name.
    void RenameItem(QTreeWidgetItem* item, const QString& newName);

    QTreeWidget* Tree() const { return m_tree; }
    QTreeWidgetItem* FindSightItem(const QString& sightName) const;
    QTreeWidgetItem* FindGroupItem(QTreeWidgetItem* root, int category) const;
    QTreeWidgetItem* FindElementItem(const QString& sightName, int category, const QString& name) const;
    /// The sight an item belongs to, by its root's name; null when it has none or the sight is gone.
    CChildFrame* SightOfItem(const QTreeWidgetItem* item) const;

    /// Runs a menu command on an item (elements: options, rename, delete, show or hide; roots:
    /// activate, rename, delete).
    void DoCommand(QTreeWidgetItem* item, int command);
    /// A double click: an element is selected in its sight, a root's sight is activated.
    void OnItemDoubleClicked(QTreeWidgetItem* item);
    /// The context menu of an item, or null for a group; the caller owns it.
    QMenu* CreateContextMenu(QTreeWidgetItem* item);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void OnContextMenu(const QPoint& position);
    void DoElementCommand(QTreeWidgetItem* item, int command);
    void DoSightCommand(QTreeWidgetItem* item, int command);

    QTreeWidget* m_tree = nullptr;
};
