// File dialogs as QFileDialog.
#include "WidgetFileDialogHost.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

FileDialogAnswer WidgetFileDialogHost::Ask(const FileDialogRequest& request)
{
    // Joining folder and file name makes the dialog open in that folder with the name preselected.
    const QString start = request.fileName.isEmpty() ? request.folder : QDir(request.folder).filePath(request.fileName);
    QFileDialog dialog(QApplication::activeWindow(), request.caption, start, request.filter);
    dialog.setAcceptMode(request.kind == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An open dialog accepts only an existing file, while a save dialog accepts any name.
    dialog.setFileMode(request.kind == FileDialogKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Cancelling or selecting nothing gives the empty, cancelled answer.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    FileDialogAnswer answer{dialog.selectedFiles().front(), dialog.selectedNameFilter()};
    if (request.kind == FileDialogKind::Save) {
        // Qt keeps one default suffix; the name follows whichever filter the user chose.
        const QString chosen = SuffixOfFilter(answer.selectedFilter);
        // Choosing "图像(*.png *.jpg)" turns "pic" into "pic.png". A "*.*" filter falls back to
        // request.defaultSuffix, and a name that already has a suffix is kept.
        answer.path = WithDefaultSuffix(answer.path, chosen.isEmpty() ? request.defaultSuffix : chosen);
    }
    return answer;
}
