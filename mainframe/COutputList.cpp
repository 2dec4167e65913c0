// The log page's list and its copy and clear commands.
#include "COutputList.h"

#include "LogPageModel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>

// The model is kept as m_lines for the copy and clear commands and is also set as the view's
// model, so these commands act on exactly the lines the list shows.
COutputList::COutputList(LogPageModel* model, QWidget* parent) : QListView(parent), m_lines(model)
{
    setModel(model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);  // up to 257 plain lines: skip measuring each
}

void COutputList::OnEditCopy()
{
    const QString text = m_lines->CopyText();
    // No lines gives an empty text; the clipboard is then left as it was, not emptied.
    if (text.isEmpty())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void COutputList::OnEditClear()
{
    m_lines->Clear();
}

void COutputList::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("复制(&C)"), this, &COutputList::OnEditCopy);
    menu.addAction(QStringLiteral("清除(&R)"), this, &COutputList::OnEditClear);
    menu.exec(event->globalPos());
    // Once the modal menu has closed, focus goes back to the list.
    setFocus();
}
