// Printing: the page layouts, and PDFs from the print double and the PDF file printer read back by
// poppler's tools.
#include "CDlgPrint.h"
#include "FilePrinterFallback.h"
#include "PdfPrintSystem.h"
#include "PrintBitmap.h"
#include "PrintLayout.h"
#include "SeamDoubles.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QSpinBox>
#include <QTemporaryDir>

#include <sstream>

namespace {

// Runs a command line and returns its output; a nonzero exit is recorded as a failure, but the
// output is still returned.
std::string RunTool(const std::vector<std::string>& args)
{
    ChildProcess tool(args);
    std::string out = tool.Output();
    EXPECT_EQ(tool.Wait(), 0) << out;
    return out;
}

// "Pages:" and "Page size:" of pdfinfo.
std::string Field(const std::string& info, const std::string& name)
{
    // Takes the first occurrence of name and the rest of that line, trimmed of leading spaces; an
    // absent field gives an empty string.
    const auto at = info.find(name);
    if (at == std::string::npos)
        return {};
    const auto end = info.find('\n', at);
    std::string value = info.substr(at + name.size(), end - at - name.size());
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

// Rows of pdfimages -list: one per placed image, with its x-ppi and y-ppi.
std::vector<std::pair<int, int>> Placements(const std::string& list)
{
    std::vector<std::pair<int, int>> rows;
    std::istringstream in(list);
    std::string line;
    // Skips the two header lines of the listing.
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::vector<std::string> cols;
        for (std::string c; row >> c;)
            cols.push_back(c);
        // Columns 12 and 13 are x-ppi and y-ppi; shorter lines are ignored.
        if (cols.size() >= 14)
            rows.emplace_back(std::stoi(cols[12]), std::stoi(cols[13]));
    }
    return rows;
}

TEST(PrintLayout, CellsOfEachLayout)
{
    // 600 dpi: a 5 mm gap is 118 pixels
    const auto two = PrintLayoutCells(2, 4800, 6600, 600, 600, 640, 480);
    // The arguments are layout, page width and height, x and y dpi, and picture width and height.
    // Layout 2 gives two cells side by side, each (4800 - 118) / 2 = 2341 wide, the second
    // starting at 2341 + 118 = 2459.
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], (PrintCell{0, 0, 2341, 6600}));
    EXPECT_EQ(two[1], (PrintCell{2459, 0, 2341, 6600}));
    // Layout 3's second cell is the lower half at full width: (6600 - 118) / 2 = 3241 high,
    // starting at 3241 + 118 = 3359.
    EXPECT_EQ(PrintLayoutCells(3, 4800, 6600, 600, 600, 640, 480)[1], (PrintCell{0, 3359, 4800, 3241}));
    EXPECT_EQ(PrintLayoutCells(4, 4800, 6600, 600, 600, 640, 480).size(), 4u);
    // wider than the page: full width, centred vertically; taller: full height, centred horizontally
    EXPECT_EQ(PrintLayoutCells(1, 4800, 6600, 600, 600, 640, 480)[0], (PrintCell{0, 1500, 4800, 3600}));
    EXPECT_EQ(PrintLayoutCells(1, 4800, 6600, 600, 600, 100, 400)[0], (PrintCell{1575, 0, 1650, 6600}));
    // An unknown layout, a zero page width or a zero picture width gives no cells.
    EXPECT_TRUE(PrintLayoutCells(5, 4800, 6600, 600, 600, 640, 480).empty());
    EXPECT_TRUE(PrintLayoutCells(1, 0, 6600, 600, 600, 640, 480).empty());
    EXPECT_TRUE(PrintLayoutCells(2, 4800, 6600, 600, 600, 0, 480).empty());
}

class PrintToPdf : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The picture's proportions are 4:1.
        m_picture = QImage(160, 40, QImage::Format_RGB888);  // far from every cell's proportions
        m_picture.fill(Qt::darkCyan);
    }
    std::string Pdf() const { return m_pdf.toStdString(); }
    // m_pdf is built from m_dir and m_system from m_pdf, so this declaration order is what makes
    // the initialisers work.
    QTemporaryDir m_dir;
    QString m_pdf = m_dir.filePath(QStringLiteral("out.pdf"));
    PdfPrintSystem m_system{m_pdf};
    QImage m_picture;
};

TEST_F(PrintToPdf, PaperAndOrientationSetThePage)
{
    // Orientation 1 is portrait and 2 is landscape; paper sizes are in tenths of a millimetre, so
    // 1000 by 1500 is 100 by 150 mm, which is 283 by 425 points.
    struct Case { int orientation, width, length; const char* size; };
    for (const Case& c : {Case{1, 2100, 2970, "595 x 842 pts (A4)"}, Case{2, 2100, 2970, "842 x 595 pts (A4)"},
                          Case{1, 1000, 1500, "283 x 425 pts"}}) {
        SCOPED_TRACE(c.size);
        // The request fields, in order, are printer, document name, layout, copies, orientation,
        // paper length, paper width and output file.
        PrintRequest request{QStringLiteral("PDF-B"), QStringLiteral("sight1"), 1, 1, c.orientation, c.length, c.width, {}};
        ASSERT_TRUE(PrintBitmap(request, m_picture));
        const std::string info = RunTool({"/usr/bin/pdfinfo", Pdf()});
        EXPECT_EQ(Field(info, "Page size:"), c.size);
        EXPECT_EQ(Field(info, "Pages:"), "1");
    }
    // The system records the printer each job used.
    EXPECT_EQ(m_system.used.back(), QStringLiteral("PDF-B"));
}

TEST_F(PrintToPdf, LayoutsPlaceTheirCopiesAndCopiesRepeatThePage)
{
    struct Case { int layout; std::size_t placements; };
    // Layout 3 places two copies, matching its two cells.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 4}}) {
        SCOPED_TRACE(c.layout);
        PrintRequest request{QString(), QStringLiteral("sight1"), c.layout, 1, 1, 2970, 2100, {}};
        ASSERT_TRUE(PrintBitmap(request, m_picture));
        const auto rows = Placements(RunTool({"/usr/bin/pdfimages", "-list", Pdf()}));
        // Equal x and y resolution, within one ppi, means the picture was scaled without
        // stretching.
        ASSERT_EQ(rows.size(), c.placements);
        // only the first layout keeps the picture's proportions
        EXPECT_EQ(std::abs(rows[0].first - rows[0].second) <= 1, c.layout == 1) << rows[0].first << " " << rows[0].second;
    }
    // Three copies print three pages, even with zero paper sizes.
    PrintRequest three{QString(), QStringLiteral("sight1"), 1, 3, 1, 0, 0, {}};
    ASSERT_TRUE(PrintBitmap(three, m_picture));
    EXPECT_EQ(Field(RunTool({"/usr/bin/pdfinfo", Pdf()}), "Pages:"), "3");

    // With no printers, the system refuses the job and PrintBitmap returns false.
    m_system.hasPrinters = false;
    EXPECT_FALSE(PrintBitmap(three, m_picture));
}

TEST(FilePrinter, OfferedOnlyWhereTheSystemHasNoPrinter)
{
    PdfPrintSystem system(QStringLiteral("unused.pdf"));
    FilePrinterFallback fallback(system);
    const QString file = FilePrinterFallback::FilePrinterName();
    // While printers exist, the fallback passes the system's list and default through and allows a
    // million copies.
    EXPECT_EQ(fallback.Printers(), system.Printers());
    EXPECT_EQ(fallback.DefaultPrinter(), QStringLiteral("PDF-A"));
    EXPECT_FALSE(fallback.IsFilePrinter(file));
    EXPECT_EQ(fallback.MaxCopies(QStringLiteral("PDF-A")), 1000000);

    system.hasPrinters = false;
    // Without printers, the file printer is the only printer and the default; it is capped at
    // kMaxFileCopies and offers A4 first.
    EXPECT_EQ(fallback.Printers(), QStringList{file});
    EXPECT_EQ(fallback.DefaultPrinter(), file);
    EXPECT_TRUE(fallback.IsFilePrinter(file));
    EXPECT_EQ(fallback.MaxCopies(file), FilePrinterFallback::kMaxFileCopies);
    const std::vector<PrinterPaper> papers = fallback.Papers(file);
    ASSERT_FALSE(papers.empty());
    EXPECT_EQ(papers[0].width, 2100);
    EXPECT_EQ(papers[0].length, 2970);
}

// The PDF file printer over a print system without printers, installed for the test's life.
class FilePrinterPdf : public PrintToPdf {
protected:
    void SetUp() override
    {
        PrintToPdf::SetUp();
        m_system.hasPrinters = false;
        // Installs the fallback as the print system for this test; TearDown puts the fixture's own
        // system back.
        SetPrintSystem(&m_fallback);
    }
    void TearDown() override { SetPrintSystem(&m_system); }
    PrintRequest FileJob(int copies, const QString& file) const
    {
        // Builds a job with one layout, portrait orientation and A4 paper, written to the given
        // file.
        return {FilePrinterFallback::FilePrinterName(), QStringLiteral("sight1"), 1, copies, 1, 2970, 2100, file};
    }
    // m_fallback wraps m_system, which as a base-class member is constructed before it.
    FilePrinterFallback m_fallback{m_system};
    QString m_chosen = m_dir.filePath(QStringLiteral("chosen.pdf"));
};

TEST_F(FilePrinterPdf, TheJobsFileHoldsThePictureOnAPagePerCopyUpToTheLimit)
{
    // Two copies give two pages, and the document name becomes the PDF title.
    ASSERT_TRUE(PrintBitmap(FileJob(2, m_chosen), m_picture));
    const std::string info = RunTool({"/usr/bin/pdfinfo", m_chosen.toStdString()});
    EXPECT_EQ(Field(info, "Pages:"), "2");
    EXPECT_EQ(Field(info, "Title:"), "sight1");
    EXPECT_EQ(Field(info, "Page size:"), "595 x 842 pts (A4)");
    // drawn as it looks: the page's middle is the picture's colour
    const std::string png = m_dir.filePath(QStringLiteral("page")).toStdString();
    // Renders page 1 at 20 dpi into page.png.
    RunTool({"/usr/bin/pdftoppm", "-r", "20", "-f", "1", "-l", "1", "-singlefile", "-png", m_chosen.toStdString(), png});
    const QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    const QColor middle = page.pixelColor(page.width() / 2, page.height() / 2);
    // Qt's darkCyan is (0, 128, 128); a tolerance of 8 levels absorbs rendering differences.
    EXPECT_NEAR(middle.red(), 0, 8);
    EXPECT_NEAR(middle.green(), 128, 8);
    EXPECT_NEAR(middle.blue(), 128, 8);
    EXPECT_EQ(page.pixelColor(1, 1), QColor(Qt::white)) << "the wide picture leaves the top blank";

    // A million copies are cut down to kMaxFileCopies pages.
    ASSERT_TRUE(PrintBitmap(FileJob(1000000, m_chosen), m_picture));
    EXPECT_EQ(Field(RunTool({"/usr/bin/pdfinfo", m_chosen.toStdString()}), "Pages:"),
              std::to_string(FilePrinterFallback::kMaxFileCopies));

    EXPECT_FALSE(PrintBitmap(FileJob(1, QString()), m_picture)) << "a file printer needs its file";
}

TEST_F(FilePrinterPdf, ThePrintDialogOffersItCapsTheCopiesAndAsksForTheFile)
{
    ScopedSeamDoubles seams;
    CDlgPrint dialog;
    dialog.m_preview = m_picture;
    dialog.m_documentName = QStringLiteral("sight1");
    dialog.OnInitDialog();
    // With no system printers, the combo holds only the file printer.
    ASSERT_EQ(dialog.PrinterCombo()->count(), 1);
    EXPECT_EQ(dialog.PrinterCombo()->currentText(), FilePrinterFallback::FilePrinterName());
    EXPECT_GT(dialog.PaperCombo()->count(), 0);
    dialog.CopiesBox()->setValue(1000000);
    // The copies box clamps to the file printer's limit.
    EXPECT_EQ(dialog.CopiesBox()->value(), FilePrinterFallback::kMaxFileCopies);

    dialog.OnConfirm();  // the file chooser cancelled: nothing chosen, the dialog stays
    // The save question asks for a pdf file named after the document.
    ASSERT_EQ(seams.files.asked.size(), 1u);
    EXPECT_EQ(seams.files.asked[0].kind, FileDialogKind::Save);
    EXPECT_EQ(seams.files.asked[0].defaultSuffix, QStringLiteral("pdf"));
    EXPECT_EQ(seams.files.asked[0].fileName, QStringLiteral("sight1.pdf"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.GetOutputFile().isEmpty());

    // The chosen path has no suffix; the dialog returns it with .pdf added.
    seams.files.answers = {FileDialogAnswer{m_dir.filePath(QStringLiteral("chosen")), QString()}};
    dialog.OnConfirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetOutputFile(), m_chosen);
    EXPECT_EQ(dialog.GetCopies(), FilePrinterFallback::kMaxFileCopies);
}

}  // namespace
