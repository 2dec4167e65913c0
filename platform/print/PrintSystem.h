// The printers of the system and the printer a job goes to, behind one interface tests replace.
#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPrinter;

/// A paper a printer offers: its name and size in tenths of a millimetre.
struct PrinterPaper {
    QString name;
    int width = 0;
    int length = 0;
};

/// Lists printers and papers and makes the printer of one job. Thread: GUI.
class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    virtual QStringList Printers() const = 0;
    /// Empty when the system has no default printer.
    virtual QString DefaultPrinter() const = 0;
    /// 1 portrait, 2 landscape: the default printer's orientation.
    virtual int DefaultOrientation() const = 0;
    virtual std::vector<PrinterPaper> Papers(const QString& printer) const = 0;
    /// A printer for one job on `printer` (the system default never changes); null when it
    /// cannot be made.
    virtual std::unique_ptr<QPrinter> CreatePrinter(const QString& printer) const = 0;
    /// True for a printer that writes a file: the job must name it (PrintRequest::outputFile).
    virtual bool IsFilePrinter(const QString& printer) const
    {
        (void)printer;
        return false;
    }
    /// The most copies one job may ask of `printer`.
    virtual int MaxCopies(const QString& printer) const
    {
        (void)printer;
        return 1000000;
    }
};

/// Installs the system every print goes to (borrowed; nullptr restores the Qt one, which offers
/// a PDF file printer where the machine has no printer: FilePrinterFallback).
void SetPrintSystem(PrintSystem* system);
PrintSystem& CurrentPrintSystem();
