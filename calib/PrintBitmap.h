// Printing a rendered sight picture on one page in one of four layouts.
#pragma once

#include <QImage>
#include <QString>

/// What the print dialog chose.
struct PrintRequest {
    QString printer;     ///< empty: the default printer
    QString document;    ///< the sight's name
    int layout = 1;      ///< 1 to 4 (PrintLayoutCells)
    int copies = 1;
    int orientation = 1;  ///< 1 portrait, 2 landscape
    int paperLength = 0;  ///< tenths of a mm; 0 (either) keeps the printer's own paper
    int paperWidth = 0;
    QString outputFile;   ///< the file a file printer writes (PrintSystem::IsFilePrinter)
};

/// Prints `picture` on one page, `copies` times: the chosen printer serves this job only. A
/// device that makes no copies itself (a PDF) gets the page repeated, up to the printer's most
/// copies. False with nothing printed when no printer can be made (the caller shows "No printer
/// found!"), a file printer got no file, or the job fails. Thread: GUI.
bool PrintBitmap(const PrintRequest& request, const QImage& picture);
