// The windows no command opens yet: the new-version notice, the HTML view and the colour swatch.
#include "../app/TestFolder.h"
#include "CColorPad.h"
#include "CDlgUpdate.h"
#include "CHtmlCtrl.h"
#include "SeamDoubles.h"

#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(SmallWindows, UpdateNoticeTextsAndItsAddress)
{
    struct Case { const char* file; const char* version; const char* features; int launches; };
    const Case cases[] = {
        {"", "", "新版本特色: \r\n", 1},  // the built-in address
        {"[UPDATE]\r\nnew_version=2.0\r\nf2=  faster  \r\nf5=<b>bold</b>\r\ndownload_url=https://example.org/v2\r\n",
         "发现QUELMARK(又名Velto)新版本。版本号为2.0", "新版本特色: \r\n    1: faster;\r\n    2: <b>bold</b>;\r\n", 1},
        {"[UPDATE]\r\ndownload_url=file:///etc/passwd\r\n", "", "新版本特色: \r\n", 0},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        ScopedSeamDoubles seams;
        folder.Write("plorin.ini", c.file);
        CDlgUpdate notice;
        EXPECT_EQ(notice.VersionLine(), QString::fromUtf8(c.version)) << c.file;
        EXPECT_EQ(notice.FeatureText(), QString::fromUtf8(c.features)) << c.file;
        EXPECT_EQ(notice.findChild<QLabel*>("static1053")->textFormat(), Qt::PlainText);
        notice.OnUpgradeNow();
        EXPECT_EQ(notice.result(), QDialog::Accepted);
        ASSERT_EQ(int(seams.launcher.launched.size()), c.launches) << c.file;
        if (QByteArray(c.file).contains("example.org")) {
            EXPECT_EQ(seams.launcher.launched.back().target, QStringLiteral("https://example.org/v2"));
        }
    }
}

namespace {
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
    emit view.anchorClicked(QUrl(QStringLiteral("APP:open?x=1")));
    EXPECT_EQ(view.commands, QStringList{"open?x=1"});
    EXPECT_TRUE(view.source().isEmpty()) << "no navigation";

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
    EXPECT_EQ(pad.grab().toImage().pixelColor(10, 10), QColor(Qt::white));
    pad.SetColor(255, 0, 0);
    EXPECT_EQ(pad.Color(), 255u);
    EXPECT_EQ(pad.grab().toImage().pixelColor(10, 10), QColor(Qt::red));

    QSignalSpy reports(&pad, &CColorPad::Clicked);
    QTest::mouseClick(&pad, Qt::LeftButton);
    EXPECT_EQ(reports.count(), 1);
    // a double-click gesture: press, release, double click, release
    const QPointF at(10, 10);
    QTest::mousePress(&pad, Qt::LeftButton);
    QTest::mouseRelease(&pad, Qt::LeftButton);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, pad.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QCoreApplication::sendEvent(&pad, &doubleClick);
    QTest::mouseRelease(&pad, Qt::LeftButton);
    EXPECT_EQ(reports.count(), 1 + 3);
    EXPECT_EQ(reports.last().at(1).toUInt(), 255u);
    QTest::mouseClick(&pad, Qt::RightButton);
    EXPECT_EQ(reports.count(), 4);
}
