// The HTML view's placement and its "app:" links.
#include "CHtmlCtrl.h"

#include <QLayout>

CHtmlCtrl::CHtmlCtrl(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);  // every link passes OnBeforeNavigate first
    connect(this, &QTextBrowser::anchorClicked, this, &CHtmlCtrl::OnBeforeNavigate);
}

CHtmlCtrl* CHtmlCtrl::CreateFromStatic(const QString& id, QWidget* parent)
{
    // Without a parent, or without a child of that object name, nothing is created and nullptr is
    // returned.
    QWidget* placeholder = parent ? parent->findChild<QWidget*>(id) : nullptr;
    if (!placeholder)
        return nullptr;
    auto* view = new CHtmlCtrl(placeholder->parentWidget());
    view->setObjectName(id);
    view->setGeometry(placeholder->geometry());
    // replaceWidget hands back the layout item that held the placeholder, which the layout no
    // longer owns; without a layout the copied geometry alone places the view.
    if (QLayout* layout = placeholder->parentWidget()->layout())
        delete layout->replaceWidget(placeholder, view);
    delete placeholder;
    view->show();
    return view;
}

void CHtmlCtrl::OnAppCmd(const QString&) {}

void CHtmlCtrl::OnBeforeNavigate(const QUrl& url)
{
    const QString address = url.toString();
    if (address.startsWith(QLatin1String("app:"), Qt::CaseInsensitive)) {
        // mid(4) drops the prefix: "app:open" passes "open".
        OnAppCmd(address.mid(4));
        return;
    }
    setSource(url);
}
