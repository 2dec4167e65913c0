// The printers of the system and the printer a job goes to, behind one interface tests replace.
#include "PrintSystem.h"

#include "FilePrinterFallback.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class QtPrintSystem : public PrintSystem {
public:
    QStringList Printers() const override { return QPrinterInfo::availablePrinterNames(); }
    QString DefaultPrinter() const override { return QPrinterInfo::defaultPrinterName(); }
    // Reads the orientation a printer built for the default printer starts with.
    int DefaultOrientation() const override
    {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // With no default printer, portrait is reported.
        if (info.isNull())
            return 1;
        QPrinter printer(info);
        return printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    }
    std::vector<PrinterPaper> Papers(const QString& printer) const override
    {
        std::vector<PrinterPaper> papers;
        for (const QPageSize& size : QPrinterInfo::printerInfo(printer).supportedPageSizes()) {
            const QSizeF mm = size.size(QPageSize::Millimeter);
            // Sizes are in tenths of a millimetre, rounded, as PrinterPaper expects.
            papers.push_back({size.name(), int(mm.width() * 10 + 0.5), int(mm.height() * 10 + 0.5)});
        }
        return papers;
    }
    std::unique_ptr<QPrinter> CreatePrinter(const QString& printer) const override
    {
        // An empty name means the system default; an unknown name yields a null info and so no
        // printer.
        const QPrinterInfo info = printer.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printer);
        if (info.isNull())
            return nullptr;
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
};

// Borrowed, never deleted here; null selects the built-in system.
PrintSystem* g_system = nullptr;

}  // namespace

void SetPrintSystem(PrintSystem* system) { g_system = system; }

PrintSystem& CurrentPrintSystem()
{
    // Both are built on first call; the fallback wraps the Qt system, so a machine without
    // printers offers the PDF file printer.
    static QtPrintSystem qtSystem;
    static FilePrinterFallback system(qtSystem);
    // An installed system replaces the fallback entirely; it is not wrapped.
    return g_system ? *g_system : system;
}
