// The calibration and output commands through the main window's routing on a Mockgrab sight: a
// length reference, the DXF, image and print exports, read back by their real readers.
#include "ProgramGlobalsReset.h"
#include "../camera/CameraTestSupport.h"
#include "CChildFrame.h"
#include "CDlgExportCanvas.h"
#include "CDlgLineRefer.h"
#include "CDlgPrint.h"
#include "CMainFrame.h"
#include "CQuelmarkApp.h"
#include "CScaleEditor.h"
#include "CSightView.h"
#include "ChildProcess.h"
#include "LineElements.h"
#include "ModalAnswer.h"
#include "FilePrinterFallback.h"
#include "PdfPrintSystem.h"
#include "SeamDoubles.h"
#include "ZkImageFile.h"
#include "ZkInputEvent.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

#include <regex>

#include <gtest/gtest.h>

namespace {

// Three rounds of processEvents, so events posted while other events are handled also get to run.
void Drain()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A left click at each point, then a right release at the last: a figure in window pixels.
void DrawFigure(CScaleEditor* editor, const std::vector<QPoint>& points)
{
    for (std::size_t i = 0; i < points.size(); ++i) {
        ZkInputEvent e;
        e.x = points[i].x();
        e.y = points[i].y();
        // Every point but the last is a left press; the last is a right release, which ends the
        // figure.
        e.type = i + 1 < points.size() ? ZkInputType::MousePress : ZkInputType::MouseRelease;
        e.button = i + 1 < points.size() ? ZBTN_LEFT : ZBTN_RIGHT;
        int result = 0;
        editor->MsgProc(e, &result);
    }
}

class CalibCommands : public ::testing::Test {
protected:
    // The sample camera resources are copied into the test's program folder before the frame
    // loads, so the startup camera sight finds them. Exactly one fed sight must exist.
    void SetUp() override
    {
        ResetProgramGlobals();
        const QDir samples(QStringLiteral(QUEL_SOURCE_DIR "/res/zol/resource/defacam"));
        for (const QString& name : samples.entryList(QDir::Files))
            QFile::copy(samples.filePath(name), m_folder.Path(QStringLiteral("resource/defacam/") + name));
        m_app = CQuelmarkApp::Instance();
        ASSERT_TRUE(m_app);
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame());
        m_frame->show();
        m_frame->CreateStartupCameraSights(0);
        Drain();
        ASSERT_EQ(m_app->GetSightCount(), 1);
        m_sight = m_app->GetSight(0);
        m_view = m_sight->GetSightView();
        ASSERT_TRUE(m_view->IsFrameFeeded());
        m_frame->SetWorkMode(-1, -1);
    }
    // Sights are closed while the main frame still exists, and only then is the frame destroyed.
    void TearDown() override
    {
        m_app->CloseAllSights();
        m_frame.reset();
    }
    QString Out(const char* name) { return m_folder.Path(QString::fromUtf8(name)); }

    // As the first member, the seam doubles are built first and destroyed last, so they outlast
    // the frame and the folder.
    ScopedSeamDoubles m_seams;
    ProgramFolder m_folder;
    CQuelmarkApp* m_app = nullptr;
    std::unique_ptr<CMainFrame> m_frame;
    CChildFrame* m_sight = nullptr;
    CSightView* m_view = nullptr;
};

TEST_F(CalibCommands, LengthReferenceScalesTheReadings)
{
    ModalAnswer answer([](QDialog* dialog) {
        auto* refer = qobject_cast<CDlgLineRefer*>(dialog);
        ASSERT_TRUE(refer);
        refer->Editor()->SetViewMode(0, 1);
        refer->Editor()->SetScrollBarPos(0, 0);
        refer->Editor()->SetScrollBarPos(0, 1);
        // The path runs 30 pixels across and then 20 down, 50 in all, which becomes the reference
        // length.
        DrawFigure(refer->Editor(), {{20, 30}, {50, 30}, {50, 50}});  // 30 + 20 pixels
        refer->OnSetReference();
        refer->reject();
    });
    EXPECT_TRUE(m_frame->ExecuteCommand(33087));
    EXPECT_EQ(answer.Answered(), 1);
    EXPECT_DOUBLE_EQ(m_view->GetUE()->GetReferLength(), 50.0);

    auto* line = new CFreeLine;
    m_view->AddMeasureElement(line, QStringLiteral("line"), false);
    for (int i = 0; i < 4; ++i)
        line->SetGeometryAt(i, std::vector<double>{10, 10, 110, 10}[std::size_t(i)], 1);
    m_view->SetUnit(-1);
    EXPECT_EQ(line->ToString().rfind("2.000", 0), 0u) << line->ToString();
}

TEST_F(CalibCommands, DxfImageAndPrintExportsWriteTheirFiles)
{
    m_view->AddMeasureElement(new CFreeLine, QStringLiteral("line"), false);
    // The dialog answers "x.dxf2" with the DXF 2000 filter, and the file is written as "x.dxf".
    m_seams.files.answers = {FileDialogAnswer{Out("x.dxf2"), QStringLiteral("DXF 2000/2002 (*.dxf2)")}};
    EXPECT_TRUE(m_frame->ExecuteCommand(33129));
    ASSERT_TRUE(QFile::exists(Out("x.dxf")));
    {
        // The real ezdxf reader must find one entity, the added line, in a file of version AC1015.
        ChildProcess ezdxf({"/usr/bin/python3", "-c", "import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); "
                                                      "print(len(d.modelspace()), d.dxfversion)",
                            Out("x.dxf").toStdString()});
        EXPECT_EQ(ezdxf.Output(), "1 AC1015\n");
    }

    const QString png = Out("sight.png");
    ModalAnswer exportAnswer([&](QDialog* dialog) {
        auto* exporter = qobject_cast<CDlgExportCanvas*>(dialog);
        ASSERT_TRUE(exporter);
        exporter->PathEdit()->setText(png);
        exporter->OnConfirm();
    });
    // The saved image, loaded back, must be as wide as the canvas.
    EXPECT_TRUE(m_frame->ExecuteCommand(33106));
    ZkImage saved = zkLoadImage(png.toUtf8().constData());
    ASSERT_TRUE(saved);
    EXPECT_EQ(zkiGetWidth(saved), m_view->GetCanvasWidth());
    zkDestroyImage(saved);
}

TEST_F(CalibCommands, PrintSightPrintsOnePageThroughTheDouble)
{
    // Printing goes to a PDF file, so pdfinfo can count the pages, and no message box may appear.
    PdfPrintSystem printers(Out("print.pdf"));
    ModalAnswer answer([](QDialog* dialog) {
        auto* print = qobject_cast<CDlgPrint*>(dialog);
        ASSERT_TRUE(print);
        print->OnConfirm();
    });
    EXPECT_TRUE(m_frame->ExecuteCommand(33189));
    EXPECT_EQ(answer.Answered(), 1);
    EXPECT_TRUE(m_seams.boxes.asked.empty()) << (m_seams.boxes.asked.empty() ? "" : m_seams.boxes.asked[0].text.toStdString());
    ChildProcess info({"/usr/bin/pdfinfo", Out("print.pdf").toStdString()});
    const std::string pages = info.Output();
    EXPECT_TRUE(std::regex_search(pages, std::regex("Pages:\\s+1\\n"))) << pages;

    // When no printer is installed and no file printer can be made, the command shows the message
    // saying that printing is not possible.
    printers.hasPrinters = false;  // and not even a file printer can be made
    EXPECT_TRUE(m_frame->ExecuteCommand(33189));
    ASSERT_FALSE(m_seams.boxes.asked.empty());
    EXPECT_EQ(m_seams.boxes.asked.back().text, QStringLiteral("当前电脑没有安装打印机，无法进行打印 "));
}

TEST_F(CalibCommands, PrintSightWithoutPrintersWritesThePdfWhereTheOperatorSays)
{
    PdfPrintSystem none(Out("unused.pdf"));
    none.hasPrinters = false;
    // The fallback sits over a print system with no printers. On the first run no file answer is
    // queued, so the chooser is asked once and nothing is written.
    FilePrinterFallback fallback(none);
    SetPrintSystem(&fallback);
    int dialogs = 0;
    ModalAnswer answer([&](QDialog* dialog) {
        auto* print = qobject_cast<CDlgPrint*>(dialog);
        ASSERT_TRUE(print);
        ++dialogs;
        print->OnConfirm();  // a cancelled file chooser leaves it open, and the answer then cancels it
    });
    EXPECT_TRUE(m_frame->ExecuteCommand(33189));
    EXPECT_EQ(m_seams.files.asked.size(), 1u);
    EXPECT_TRUE(QDir(m_folder.Path()).entryList({QStringLiteral("*.pdf")}).isEmpty()) << "Cancel prints nothing";

    // With the answer "sight", the PDF is written as sight.pdf, and its title is the view's name.
    m_seams.files.answers = {FileDialogAnswer{Out("sight"), QString()}};
    EXPECT_TRUE(m_frame->ExecuteCommand(33189));
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(m_seams.boxes.asked.empty()) << (m_seams.boxes.asked.empty() ? "" : m_seams.boxes.asked[0].text.toStdString());
    ChildProcess info({"/usr/bin/pdfinfo", Out("sight.pdf").toStdString()});
    const std::string text = info.Output();
    EXPECT_TRUE(std::regex_search(text, std::regex("Pages:\\s+1\\n"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("Title:\\s+" + m_view->GetName().toStdString() + "\\n"))) << text;
    // The print system is pointed back at none before the fallback goes out of scope.
    SetPrintSystem(&none);
}

}  // namespace
