// A PDF file printer offered where the system has no printer at all.
#pragma once

#include "PrintSystem.h"

/// Passes everything to `inner`, except on a machine where `inner` lists no printer: then it
/// offers the one printer "PDF 文件" (also the default), which prints into a PDF file the job
/// names (QPrinter's PDF output) and makes at most kMaxFileCopies copies, each a page.
/// Offers nothing when not even PDF output can be made. Thread: GUI.
class FilePrinterFallback : public PrintSystem {
public:
    static constexpr int kMaxFileCopies = 100;
    static const QString& FilePrinterName();

    explicit FilePrinterFallback(const PrintSystem& inner) : m_inner(inner) {}
    QStringList Printers() const override;
    QString DefaultPrinter() const override;
    int DefaultOrientation() const override;
    std::vector<PrinterPaper> Papers(const QString& printer) const override;
    std::unique_ptr<QPrinter> CreatePrinter(const QString& printer) const override;
    bool IsFilePrinter(const QString& printer) const override;
    int MaxCopies(const QString& printer) const override;

private:
    bool Offered() const;  // the inner system has no printer and PDF output works

    const PrintSystem& m_inner;
};
