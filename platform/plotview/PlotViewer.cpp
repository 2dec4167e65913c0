// The analysis window that shows an image region of a sight.
#include "PlotViewer.h"

#include "CWindowDelegate.h"
#include "ZkImageQt.h"

#include <QApplication>
#include <QLabel>

namespace {

// The object name ties each window to its `name`, and FindWindow looks windows up by it.
QString WindowObjectName(const QString& name) { return QStringLiteral("plotViewer:") + name; }

QLabel* FindWindow(const QString& objectName)
{
    // Only top-level QLabels are searched. A closed window deletes itself and drops out of this
    // list, so the next call makes a new one.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->objectName() == objectName)
            return label;
    }
    return nullptr;
}

}  // namespace

QWidget* zolShowPlotViewer(CWindowDelegate* view, const QString& name, const __zk_rect& rect, int)
{
    if (!view)
        return nullptr;
    ZkImage region = view->CopyFrameRect(rect);
    if (!region)
        return nullptr;
    const QPixmap picture = QPixmap::fromImage(zkiAsQImage(region));  // converts, so the copy can go
    // The pixmap no longer needs the region, so the copy is freed before any window work.
    zkDestroyImage(region);

    const QString objectName = WindowObjectName(name);
    QLabel* window = FindWindow(objectName);
    if (!window) {
        window = new QLabel;
        window->setObjectName(objectName);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setAlignment(Qt::AlignCenter);
        window->setWindowTitle(name);
    }
    window->setPixmap(picture);
    // Keeps the window at least 160 x 120, e.g. a 40 x 30 region still opens a 160 x 120 window
    // with the picture centred.
    window->resize(picture.size().expandedTo(QSize(160, 120)));
    window->show();
    window->raise();
    return window;
}
