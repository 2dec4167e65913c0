// Toolbar image lists from icon files.
#include "ToolBarIcons.h"

#include "AppGlobals.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>

namespace {
constexpr QSize kImageSize(24, 24);
} // namespace

QList<QPixmap> LoadIconImageList(const QString& prefix, int count)
{
    QList<QPixmap> images;
    for (int i = 1; i <= count; ++i) {
        // The second arg call fills %3 with the number, so i = 3 gives
        // <AppFolder>/resource/<prefix>3.ico.
        const QString path = QStringLiteral("%1/resource/%2%3.ico").arg(AppFolder, prefix).arg(i);
        QPixmap image(path);
        if (image.isNull())
            continue;
        // KeepAspectRatio fits the image inside 24 x 24 without stretching it, so a 32 x 16 icon
        // becomes 24 x 12.
        images.append(image.scaled(kImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return images;
}

void LoadToolBarIcons(QToolBar* toolbar, const QString& prefix, int count)
{
    const QList<QPixmap> normal = LoadIconImageList(prefix, count);
    const QList<QPixmap> disabled = LoadIconImageList(prefix + QStringLiteral("_d"), count);
    const QList<QPixmap> hot = LoadIconImageList(prefix + QStringLiteral("_h"), count);
    int index = 0;
    // index counts only non-separator actions, so separators take no image. The normal, disabled
    // and hot lists are all read at that same index.
    for (QAction* action : toolbar->actions()) {
        if (action->isSeparator())
            continue;
        // Stops at the first button that has no normal image, leaving it and every later button
        // unchanged. A disabled or hot image is added only when that list reaches this index.
        if (index >= normal.size())
            break;
        QIcon icon(normal.at(index));
        if (index < disabled.size())
            icon.addPixmap(disabled.at(index), QIcon::Disabled);
        if (index < hot.size())
            icon.addPixmap(hot.at(index), QIcon::Active);
        action->setIcon(icon);
        ++index;
    }
}
