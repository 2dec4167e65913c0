// A print system for tests: two printers that print to PDF files.
#include "PdfPrintSystem.h"

#include <QPrinter>

// Construction installs this object as the current print system. Destruction restores the Qt one,
// even if another system was installed meanwhile.
PdfPrintSystem::PdfPrintSystem(QString path) : outputPath(std::move(path)) { SetPrintSystem(this); }

PdfPrintSystem::~PdfPrintSystem() { SetPrintSystem(nullptr); }

std::vector<PrinterPaper> PdfPrintSystem::Papers(const QString& printer) const
{
    // Unknown printers, and every printer when hasPrinters is false, offer no papers.
    if (!Printers().contains(printer))
        return {};
    return {{QStringLiteral("A4"), 2100, 2970}, {QStringLiteral("A5"), 1480, 2100}, {QStringLiteral("Card"), 1000, 1500}};
}

std::unique_ptr<QPrinter> PdfPrintSystem::CreatePrinter(const QString& printer) const
{
    // An empty name means the default printer; without printers nothing can be made.
    if (!hasPrinters || (!printer.isEmpty() && !Printers().contains(printer)))
        return nullptr;
    // An empty request is recorded as "PDF-A", so tests see the printer actually used.
    used << (printer.isEmpty() ? DefaultPrinter() : printer);
    auto pdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
    pdf->setOutputFormat(QPrinter::PdfFormat);
    pdf->setOutputFileName(outputPath);
    pdf->setPageSize(QPageSize(QPageSize::A4));
    return pdf;
}
