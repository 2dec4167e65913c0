// Printing a rendered sight picture on one page in one of four layouts.
#include "PrintBitmap.h"

#include "PrintLayout.h"
#include "PrintSystem.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

bool PrintBitmap(const PrintRequest& request, const QImage& picture)
{
    const PrintSystem& system = CurrentPrintSystem();
    std::unique_ptr<QPrinter> printer = system.CreatePrinter(request.printer);
    if (!printer)
        return false;
    // An empty output file with a file printer is refused; with a device printer it just prints.
    if (!request.outputFile.isEmpty())
        printer->setOutputFileName(request.outputFile);
    else if (system.IsFilePrinter(request.printer))
        return false;  // it would write nowhere
    printer->setDocName(request.document);
    printer->setFullPage(false);
    // Paper sizes come in tenths of a millimetre, so 2100 x 2970 gives 210 x 297 mm; a side of
    // zero or less keeps the printer's own size.
    if (request.paperWidth > 0 && request.paperLength > 0)
        printer->setPageSize(QPageSize(QSizeF(request.paperWidth / 10.0, request.paperLength / 10.0),
                                       QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    // Orientation 2 is landscape, every other value portrait.
    printer->setPageOrientation(request.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setColorMode(QPrinter::Color);
    // Copies are kept between 1 and the printer's maximum, itself at least 1.
    const int copies = std::clamp(request.copies, 1, std::max(system.MaxCopies(request.printer), 1));
    const bool deviceCopies = printer->outputFormat() == QPrinter::NativeFormat && printer->supportsMultipleCopies();
    // Only a native printer that makes copies itself gets the count; otherwise the pages are
    // repeated here.
    printer->setCopyCount(deviceCopies ? copies : 1);
    QPainter painter;
    if (!painter.begin(printer.get()))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const std::vector<PrintCell> cells = PrintLayoutCells(request.layout, page.width(), page.height(),
                                                          printer->logicalDpiX(), printer->logicalDpiY(),
                                                          picture.width(), picture.height());
    for (int copy = 0; copy < (deviceCopies ? 1 : copies); ++copy) {
        // Each extra copy starts a new page; on failure the painter is ended first and false
        // returned.
        if (copy > 0 && !printer->newPage())
            return painter.end() && false;
        // Every cell receives the whole picture scaled into its rectangle.
        for (const PrintCell& c : cells)
            painter.drawImage(QRect(c.x, c.y, c.width, c.height), picture);
    }
    return painter.end();
}
