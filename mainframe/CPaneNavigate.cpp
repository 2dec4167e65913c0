// The sight navigator pane: the tree of sights and elements and the commands on its items.
#include "CPaneNavigate.h"

#include "CChildFrame.h"
#include "CMainFrame.h"
#include "CSightView.h"
#include "SightRegistry.h"
#include "SightTypes.h"
#include "VisionToolKindTable.h"

#include <QMdiArea>
#include <QMenu>
#include <QResizeEvent>
#include <QTreeWidget>

namespace {

// Marks sight root items: their data is the device index ORed with 0x1000. For example, device 2
// gives 0x1002. This tells roots apart from group and element items.
constexpr int kRootBit = 0x1000;

// A group of a sight root: the element category it collects, the data stored on the group item,
// and its title.
struct Group {
    int category;
    int data;
    const char* title;
};
// Every sight root gets these three groups in this order; FindGroupItem maps a category to its
// group through this table.
const Group kGroups[] = {
    {EC_MEASURE, 0x3000, "二次元"},
    {EC_MARK, 0x5000, "标识控件"},
    {EC_TOOL, 0x9000, "测量算子"},
};

int ItemData(const QTreeWidgetItem* item) { return item->data(0, CPaneNavigate::kDataRole).toInt(); }
QString ItemName(const QTreeWidgetItem* item) { return item->data(0, CPaneNavigate::kNameRole).toString(); }
// Sight and element names compare without regard to case, so "Cam1" finds "cam1".
bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
// Element items store their category as data, so any item whose data equals one of the three
// categories is treated as an element.
bool IsElementData(int data) { return data == EC_MEASURE || data == EC_MARK || data == EC_TOOL; }


// The name part of an item text: after its first colon when that stands at position 1 or later.
QString NamePart(const QString& text)
{
    // For example, "line:L1" gives "L1", while ":x" and "abc" are returned whole because their
    // colon is at 0 or missing.
    const int colon = text.indexOf(QLatin1Char(':'));
    return colon >= 1 ? text.mid(colon + 1) : text;
}

// The text is what is shown; the name and data sit in custom roles and are used for every lookup.
QTreeWidgetItem* NewItem(const QString& text, const QString& name, int data)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, CPaneNavigate::kNameRole, name);
    item->setData(0, CPaneNavigate::kDataRole, data);
    return item;
}

}  // namespace

CPaneNavigate::CPaneNavigate(QWidget* parent) : QDockWidget(QStringLiteral("视场导航"), parent)
{
    auto* page = new QWidget(this);
    m_tree = new QTreeWidget(page);
    m_tree->setObjectName(QStringLiteral("navigatorTree"));
    m_tree->setAccessibleName(windowTitle());  // screen readers and outside drivers find it by the pane's name
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    // Right-clicks go to OnContextMenu, which builds a menu for the item under the cursor.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &CPaneNavigate::OnContextMenu);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnItemDoubleClicked(item); });
    setWidget(page);
    setFocusPolicy(Qt::StrongFocus);
}

void CPaneNavigate::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    // The tree is inset by one pixel at the top left; the sizes are clamped at 0 for a page
    // narrower than one pixel.
    if (QWidget* page = widget())
        m_tree->setGeometry(1, 1, std::max(page->width() - 1, 0), std::max(page->height() - 1, 0));
}

void CPaneNavigate::focusInEvent(QFocusEvent* event)
{
    QDockWidget::focusInEvent(event);
    // Focus given to the pane passes straight on to the tree.
    m_tree->setFocus();
}

void CPaneNavigate::AddSight(const QString& module, const QString& sightName, int deviceIndex)
{
    // A sight already in the tree, matched without regard to case, is not added a second time.
    if (FindSightItem(sightName))
        return;
    // The whole shown text is lowercased, but the name role keeps sightName as given, so lookups
    // still compare against the original name.
    const QString text = QStringLiteral("视场[%1]:%2").arg(module, sightName).toLower();
    QTreeWidgetItem* root = NewItem(text, sightName, deviceIndex | kRootBit);
    for (const Group& group : kGroups)
        root->addChild(NewItem(QString::fromUtf8(group.title), QString(), group.data));
    m_tree->addTopLevelItem(root);
    root->setExpanded(true);
}

// Deleting the root removes it from the tree together with its groups and elements; an unknown
// name deletes null, which does nothing.
void CPaneNavigate::RemoveSight(const QString& sightName) { delete FindSightItem(sightName); }

QTreeWidgetItem* CPaneNavigate::FindSightItem(const QString& sightName) const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (SameName(ItemName(m_tree->topLevelItem(i)), sightName))
            return m_tree->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* CPaneNavigate::FindGroupItem(QTreeWidgetItem* root, int category) const
{
    // Only the table entry for the category is searched among the root's children; a null root or
    // an unknown category gives null.
    for (const Group& group : kGroups)
        for (int i = 0; root && group.category == category && i < root->childCount(); ++i)
            if (ItemData(root->child(i)) == group.data)
                return root->child(i);
    return nullptr;
}

QTreeWidgetItem* CPaneNavigate::FindElementItem(const QString& sightName, int category, const QString& name) const
{
    // Each lookup takes the result of the one before; a miss at any step gives null.
    QTreeWidgetItem* group = FindGroupItem(FindSightItem(sightName), category);
    for (int i = 0; group && i < group->childCount(); ++i)
        if (SameName(ItemName(group->child(i)), name))
            return group->child(i);
    return nullptr;
}

void CPaneNavigate::AddElement(const QString& sightName, int category, const QString& text, const QString& name)
{
    QTreeWidgetItem* group = FindGroupItem(FindSightItem(sightName), category);
    if (!group)
        return;
    // With no name given, the name is taken from the text after its colon.
    group->addChild(NewItem(text, name.isEmpty() ? NamePart(text) : name, category));
    group->setExpanded(true);
}

void CPaneNavigate::RemoveElement(const QString& sightName, int category, const QString& name)
{
    delete FindElementItem(sightName, category, name);
}

void CPaneNavigate::ClearGroup(const QString& sightName, int category)
{
    if (QTreeWidgetItem* group = FindGroupItem(FindSightItem(sightName), category))
        qDeleteAll(group->takeChildren());
}

void CPaneNavigate::RenameItem(QTreeWidgetItem* item, const QString& newName)
{
    if (!item)
        return;
    const QString text = item->text(0);
    const int colon = text.indexOf(QLatin1Char(':'));
    // With "prefix:name" text only the part after the colon changes, e.g. "line:L1" becomes
    // "line:L2". Without a colon, only mark items get the new name as their whole text, and other
    // items keep their text. The name role is updated in every case.
    if (colon >= 1)
        item->setText(0, text.left(colon + 1) + newName);
    else if (ItemData(item) == EC_MARK)
        item->setText(0, newName);
    item->setData(0, kNameRole, newName);
}

CChildFrame* CPaneNavigate::SightOfItem(const QTreeWidgetItem* item) const
{
    // Climbs from any item to its top-level root.
    while (item && item->parent())
        item = item->parent();
    SightRegistry* sights = Sights();
    // Only a root carrying kRootBit maps to a sight, found in the registry by its stored name;
    // with no registry the result is null.
    if (!item || !sights || !(ItemData(item) & kRootBit))
        return nullptr;
    return sights->FindSightByName(ItemName(item));
}

void CPaneNavigate::DoCommand(QTreeWidgetItem* item, int command)
{
    if (!item)
        return;
    // Element items and top-level roots get commands; group items fall through both tests and get
    // none.
    if (IsElementData(ItemData(item)))
        DoElementCommand(item, command);
    else if (!item->parent())
        DoSightCommand(item, command);
}

void CPaneNavigate::DoElementCommand(QTreeWidgetItem* item, int command)
{
    CChildFrame* sight = SightOfItem(item);
    if (!sight)
        return;
    const QString name = ItemName(item);
    const int category = ItemData(item);
    switch (command) {
    case kCmdDeleteElement:
        sight->DeleteElement(name, category);
        // The item is deleted after the sight drops the element, so it must not be used past this
        // point.
        delete item;
        break;
    case kCmdToggleVisible: sight->ToggleElementVisible(name, category); break;
    case kCmdElementOptions: sight->ShowElementOptions(name, category); break;
    case kCmdRename: {
        QString newName;
        // The tree is changed only when the sight reports a rename, and it takes the name the
        // sight gives back.
        if (sight->RenameElement(name, category, &newName))
            RenameItem(item, newName);
        break;
    }
    default: break;
    }
}

void CPaneNavigate::DoSightCommand(QTreeWidgetItem* item, int command)
{
    CChildFrame* sight = SightOfItem(item);
    if (!sight)
        return;
    switch (command) {
    case kCmdActivateSight:
        // Activates only when the pane's parent is a CMainFrame and the sight is not already
        // active; the sight itself is passed as the subwindow.
        if (auto* frame = qobject_cast<CMainFrame*>(parentWidget()); frame && frame->ActiveSight() != sight)
            frame->MdiArea()->setActiveSubWindow(sight);
        break;
    // A sight returned by SightOfItem implies Sights() gave a registry, so it is used here
    // unchecked.
    case kCmdDeleteSight: Sights()->DeleteSight(sight); break;
    case kCmdRename: {
        QString newName;
        if (sight->RenameSight(&newName))
            RenameItem(item, newName);
        break;
    }
    default: break;
    }
}

void CPaneNavigate::OnItemDoubleClicked(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // A double-click on an element selects it in its sight, and one on a root activates the sight;
    // groups do nothing.
    if (IsElementData(ItemData(item))) {
        if (CChildFrame* sight = SightOfItem(item))
            sight->SelectElement(ItemName(item), ItemData(item));
    } else if (!item->parent()) {
        DoSightCommand(item, kCmdActivateSight);
    }
}

QMenu* CPaneNavigate::CreateContextMenu(QTreeWidgetItem* item)
{
    if (!item)
        return nullptr;
    // Each action carries its command id as data and runs DoCommand for this item when triggered.
    auto add = [this, item](QMenu* menu, int id, const char* text) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, item, id] { DoCommand(item, id); });
        return action;
    };
    const int data = ItemData(item);
    if (IsElementData(data)) {
        CChildFrame* sight = SightOfItem(item);
        // There is no menu when the sight's view no longer holds the element; ListBitOfCategory
        // picks the view's list for the category.
        CUCObj* element = sight ? sight->GetSightView()->FindElement(ListBitOfCategory(data), ItemName(item)) : nullptr;
        if (!element)
            return nullptr;
        auto* menu = new QMenu(QStringLiteral("控件其它功能"), this);
        const bool locked = sight->GetSightView()->IsEditionLocked();
        QAction* const actions[] = {add(menu, kCmdElementOptions, "设置参数"), add(menu, kCmdRename, "重命名"),
                                    menu->addSeparator(), add(menu, kCmdDeleteElement, "删除"),
                                    add(menu, kCmdToggleVisible, element->IsVisible() ? "隐藏" : "显示")};
        // Locked editing disables all four element commands; the separator is skipped.
        for (QAction* action : actions)
            if (!action->isSeparator())
                action->setEnabled(!locked);
        return menu;
    }
    if (item->parent())
        return nullptr;  // a group
    auto* menu = new QMenu(QStringLiteral("视场其它功能"), this);
    add(menu, kCmdActivateSight, "设为当前");
    add(menu, kCmdRename, "重命名");
    menu->addSeparator();
    add(menu, kCmdDeleteSight, "删除");
    return menu;
}

void CPaneNavigate::OnContextMenu(const QPoint& position)
{
    QTreeWidgetItem* item = m_tree->itemAt(position);  // the item right-clicked, not the selected one
    if (!item)
        return;
    // The right-clicked item becomes current before the menu opens.
    m_tree->setCurrentItem(item);
    QMenu* menu = CreateContextMenu(item);
    if (!menu)
        return;
    menu->exec(m_tree->viewport()->mapToGlobal(position));
    // The menu is parented to the pane; deleteLater frees it once exec has returned.
    menu->deleteLater();
}
