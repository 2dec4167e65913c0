// The windows no command opens yet: the new-version notice, the HTML view, the colour swatch and the
// calculator pane.
#include "../app/TestFolder.h"
#include "CColorPad.h"
#include "CDlgGroupUc.h"
#include "CDlgUpdate.h"
#include "CPageCalcElem2.h"
#include "CPaneCalculator.h"
#include "CHtmlCtrl.h"
#include "CSightView.h"
#include "CUCObj.h"
#include "ListTransfer.h"
#include "SeamDoubles.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Each case writes plorin.ini into a fresh folder, builds the notice from it and then presses
// upgrade. The cases are an empty file, a full [UPDATE] section, and a section holding only a
// download address.
TEST(SmallWindows, UpdateNoticeTextsAndItsAddress)
{
    // Each case gives the ini text, the expected version line, the expected feature text, and how
    // many launches OnUpgradeNow should record.
    struct Case { const char* file; const char* version; const char* features; int launches; };
    // In the second case the features come out numbered from 1 in key order (f2 then f5). The
    // blanks around "  faster  " are dropped, and "<b>bold</b>" is kept as literal text. The third
    // case's file-scheme address launches nothing and leaves both texts as they are for an empty
    // file.
    const Case cases[] = {
        {"", "", "新版本特色: \r\n", 1},  // the built-in address
        {"[UPDATE]\r\nnew_version=2.0\r\nf2=  faster  \r\nf5=<b>bold</b>\r\ndownload_url=https://example.org/v2\r\n",
         "发现QUELMARK(又名Velto)新版本。版本号为2.0", "新版本特色: \r\n    1: faster;\r\n    2: <b>bold</b>;\r\n", 1},
        {"[UPDATE]\r\ndownload_url=file:///etc/passwd\r\n", "", "新版本特色: \r\n", 0},
    };
    for (const Case& c : cases) {
        // A new folder and new seam doubles in each pass keep the ini file and the launcher's
        // record from carrying over between cases.
        TestFolder folder;
        ScopedSeamDoubles seams;
        folder.Write("plorin.ini", c.file);
        CDlgUpdate notice;
        EXPECT_EQ(notice.VersionLine(), QString::fromUtf8(c.version)) << c.file;
        EXPECT_EQ(notice.FeatureText(), QString::fromUtf8(c.features)) << c.file;
        // The feature label is plain text, so markup in a feature such as <b> shows as typed
        // rather than being rendered.
        EXPECT_EQ(notice.findChild<QLabel*>("static1053")->textFormat(), Qt::PlainText);
        // The dialog ends accepted even when nothing is launched, as in the third case.
        notice.OnUpgradeNow();
        EXPECT_EQ(notice.result(), QDialog::Accepted);
        // This is an assertion rather than an expectation so that back() below is never called on
        // an empty record.
        ASSERT_EQ(int(seams.launcher.launched.size()), c.launches) << c.file;
        // Only the second case's launched target is compared. The first case launches the built-in
        // address, whose value is not checked here.
        if (QByteArray(c.file).contains("example.org")) {
            EXPECT_EQ(seams.launcher.launched.back().target, QStringLiteral("https://example.org/v2"));
        }
    }
}

namespace {
// The hook is overridden to record each command instead of acting on it.
class RecordingHtml : public CHtmlCtrl {
public:
    using CHtmlCtrl::CHtmlCtrl;
    void OnAppCmd(const QString& command) override { commands << command; }
    QStringList commands;
};
}  // namespace

TEST(SmallWindows, AnAppLinkCallsTheHookAndDoesNotNavigate)
{
    RecordingHtml view;
    view.setHtml(QStringLiteral("<p>start</p>"));
    // For an APP: link, the text after the scheme, query included, reaches OnAppCmd, and the view
    // does not load anything.
    emit view.anchorClicked(QUrl(QStringLiteral("APP:open?x=1")));
    EXPECT_EQ(view.commands, QStringList{"open?x=1"});
    EXPECT_TRUE(view.source().isEmpty()) << "no navigation";

    // CreateFromStatic finds a child by object name, and the control it returns then answers to
    // that same name. A name with no matching child gives nullptr.
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* placeholder = new QLabel(&dialog);
    placeholder->setObjectName("static1200");
    layout->addWidget(placeholder);
    CHtmlCtrl* html = CHtmlCtrl::CreateFromStatic("static1200", &dialog);
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(dialog.findChild<QWidget*>("static1200"), html);
    EXPECT_EQ(CHtmlCtrl::CreateFromStatic("static9999", &dialog), nullptr);
}

TEST(SmallWindows, ColourPadPaintsAndReportsEachReleaseAndDoubleClick)
{
    CColorPad pad;
    pad.resize(20, 20);
    // A new pad paints white. SetColor(255, 0, 0) reads back as 255, so the red component sits in
    // the low byte.
    EXPECT_EQ(pad.grab().toImage().pixelColor(10, 10), QColor(Qt::white));
    pad.SetColor(255, 0, 0);
    EXPECT_EQ(pad.Color(), 255u);
    EXPECT_EQ(pad.grab().toImage().pixelColor(10, 10), QColor(Qt::red));

    QSignalSpy reports(&pad, &CColorPad::Clicked);
    // One left click (press plus release) gives one report, so a press alone reports nothing.
    QTest::mouseClick(&pad, Qt::LeftButton);
    EXPECT_EQ(reports.count(), 1);
    // a double-click gesture: press, release, double click, release
    const QPointF at(10, 10);
    // The gesture sends press, release, double-click and release. The two releases and the
    // double-click each report, so the count goes from 1 to 4.
    QTest::mousePress(&pad, Qt::LeftButton);
    QTest::mouseRelease(&pad, Qt::LeftButton);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, pad.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QCoreApplication::sendEvent(&pad, &doubleClick);
    QTest::mouseRelease(&pad, Qt::LeftButton);
    EXPECT_EQ(reports.count(), 1 + 3);
    EXPECT_EQ(reports.last().at(1).toUInt(), 255u);
    // A right click adds no report, so only the left button reports.
    QTest::mouseClick(&pad, Qt::RightButton);
    EXPECT_EQ(reports.count(), 4);
}

TEST(SmallWindows, PackageDialogOffersToolsInInspectionModeAndChecksTheName)
{
    ScopedSeamDoubles seams;
    CSightView view;
    // The tool created here is the one the package dialog is expected to offer, under its own
    // name.
    CUCObj* tool = view.CreateTool(358, true);
    ASSERT_NE(tool, nullptr);
    const QString toolName = QString::fromStdString(tool->GetName());
    EXPECT_EQ(CDlgGroupUc(&view, -1).LeftList()->count(), 0) << "only in inspection mode";

    // Each case gives the typed name (null means the tool's own name), whether the tool is moved
    // to the chosen list, the expected message box text (null for none), and whether OnConfirm
    // accepts.
    struct Case { const char* name; bool choose; const char* box; bool accepted; };
    const Case cases[] = {
        {"   ", true, nullptr, false},        // blanks only: an empty name
        {"pack", false, nullptr, false},      // nothing chosen
        {"9pack", true, "名称含不规范字符", false},
        {nullptr, true, "名称发生冲突", false},  // the tool's own name
        {" pack ", true, nullptr, true},
    };
    for (const Case& c : cases) {
        seams.boxes.asked.clear();
        CDlgGroupUc dialog(&view, -5);
        ASSERT_EQ(dialog.LeftList()->count(), 1);
        // Blanks only and nothing chosen are refused without a box. The digit-led name and the
        // tool's own name each raise one box. Blanks around " pack " do not block acceptance.
        dialog.NameEdit()->setText(c.name ? QString::fromUtf8(c.name) : toolName);
        if (c.choose) {
            dialog.LeftList()->setCurrentRow(0);
            // The tool is moved from the left list to the right one, and Chosen reports what ends
            // up on the right.
            MoveSelectedRow(dialog.LeftList(), dialog.RightList());
        }
        dialog.OnConfirm();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << (c.name ? c.name : "tool name");
        EXPECT_EQ(seams.boxes.asked.size(), c.box ? 1u : 0u);
        if (c.box && !seams.boxes.asked.empty()) {
            EXPECT_EQ(seams.boxes.asked[0].text, QString::fromUtf8(c.box));
        }
        if (c.accepted) {
            EXPECT_EQ(dialog.Chosen(), QStringList{toolName});
        }
    }
}

// This case mirrors the query pane case. Page is null before OnCreate, and AdjustLayout is
// harmless then. Afterwards the page is a disabled child widget in keypad mode that tracks the
// pane's client rect through each resize.
TEST(SmallWindows, CalculatorPaneHoldsItsPageDisabledAndFitted)
{
    CPaneCalculator pane;
    EXPECT_EQ(pane.Page(), nullptr);
    pane.AdjustLayout();  // nothing to fit yet
    ASSERT_TRUE(pane.OnCreate());
    CPageCalcElem2* page = pane.Page();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isWindow());
    EXPECT_FALSE(page->isEnabled());
    EXPECT_EQ(page->CurrentMode(), CPageCalcElem2::Mode::Keypad);
    pane.resize(420, 380);
    pane.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->geometry(), pane.widget()->rect());
    pane.resize(500, 460);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->geometry(), pane.widget()->rect());
    EXPECT_EQ(page->font(), QApplication::font());
}
