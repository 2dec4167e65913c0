// A print system for tests: two printers that print to PDF files.
#pragma once

#include "PrintSystem.h"

/// Printers "PDF-A" (the default, portrait) and "PDF-B"; papers A4, A5 and a 100 x 150 mm card.
/// Every job writes `outputPath` (a PDF makes no copies itself). Without `hasPrinters` it lists
/// none. Installs itself for its life.
class PdfPrintSystem : public PrintSystem {
public:
    explicit PdfPrintSystem(QString outputPath);
    ~PdfPrintSystem() override;
    QStringList Printers() const override
    {
        return hasPrinters ? QStringList{QStringLiteral("PDF-A"), QStringLiteral("PDF-B")} : QStringList();
    }
    QString DefaultPrinter() const override { return hasPrinters ? QStringLiteral("PDF-A") : QString(); }
    int DefaultOrientation() const override { return 1; }
    std::vector<PrinterPaper> Papers(const QString& printer) const override;
    std::unique_ptr<QPrinter> CreatePrinter(const QString& printer) const override;

    QString outputPath;
    bool hasPrinters = true;
    mutable QStringList used;  ///< the printer of each job
};
