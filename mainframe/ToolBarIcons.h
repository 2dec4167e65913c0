// Toolbar images from numbered icon files in the program's resource folder.
#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

class QToolBar;

/// Loads "<AppFolder>/resource/<prefix><i>.ico" for i = 1..count as 24x24 images; a file that does not
/// load is skipped, so the images after it move up by one. Thread: GUI.
QList<QPixmap> LoadIconImageList(const QString& prefix, int count);

/// Gives the toolbar's buttons, in order, the images of `prefix` as normal, `prefix`_d as disabled and
/// `prefix`_h as hot (mouse-over) images; buttons beyond the loaded images keep theirs. Thread: GUI.
void LoadToolBarIcons(QToolBar* toolbar, const QString& prefix, int count);
