// A PDF file printer offered where the system has no printer at all.
#include "FilePrinterFallback.h"

#include <QPageSize>
#include <QPrinter>

namespace {

bool PdfOutputWorks()
{
    // Probed once per process; later calls reuse the cached answer.
    static const bool works = [] {
        QPrinter probe;
        probe.setOutputFormat(QPrinter::PdfFormat);
        return probe.outputFormat() == QPrinter::PdfFormat;
    }();
    return works;
}

}  // namespace

const QString& FilePrinterFallback::FilePrinterName()
{
    static const QString name = QStringLiteral("PDF 文件");
    return name;
}

// Evaluated on every call, so the fallback disappears as soon as the inner system lists a printer.
bool FilePrinterFallback::Offered() const { return m_inner.Printers().isEmpty() && PdfOutputWorks(); }

QStringList FilePrinterFallback::Printers() const
{
    const QStringList printers = m_inner.Printers();
    // Real printers always win. With none and no PDF output, the empty list is passed on.
    if (!printers.isEmpty() || !PdfOutputWorks())
        return printers;
    return {FilePrinterName()};
}

QString FilePrinterFallback::DefaultPrinter() const
{
    const QString printer = m_inner.DefaultPrinter();
    // An inner system that has printers but no default still yields an empty default, not the file
    // printer.
    return printer.isEmpty() && Offered() ? FilePrinterName() : printer;
}

// The file printer is always portrait (1).
int FilePrinterFallback::DefaultOrientation() const { return Offered() ? 1 : m_inner.DefaultOrientation(); }

bool FilePrinterFallback::IsFilePrinter(const QString& printer) const
{
    // The name alone is not enough: while real printers exist, "PDF 文件" is an ordinary name passed
    // to the inner system.
    return printer == FilePrinterName() && Offered();
}

std::vector<PrinterPaper> FilePrinterFallback::Papers(const QString& printer) const
{
    if (!IsFilePrinter(printer))
        return m_inner.Papers(printer);
    std::vector<PrinterPaper> papers;
    for (const QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::B5,
                                           QPageSize::Letter, QPageSize::Legal}) {
        const QPageSize size(id);
        const QSizeF mm = size.size(QPageSize::Millimeter);
        // Tenths of a millimetre, rounded, e.g. A4's 210 x 297 mm gives 2100 x 2970.
        papers.push_back({size.name(), int(mm.width() * 10 + 0.5), int(mm.height() * 10 + 0.5)});
    }
    return papers;
}

std::unique_ptr<QPrinter> FilePrinterFallback::CreatePrinter(const QString& printer) const
{
    // An empty name asks for the default, which is the file printer whenever it is offered.
    if (!IsFilePrinter(printer) && !(printer.isEmpty() && Offered()))
        return m_inner.CreatePrinter(printer);
    auto pdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
    pdf->setOutputFormat(QPrinter::PdfFormat);
    pdf->setPageSize(QPageSize(QPageSize::A4));
    return pdf;  // the job names the file
}

int FilePrinterFallback::MaxCopies(const QString& printer) const
{
    // Other printers keep the inner system's limit.
    return IsFilePrinter(printer) ? kMaxFileCopies : m_inner.MaxCopies(printer);
}
