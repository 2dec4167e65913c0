// The lens page offscreen: start state, mode buttons, follow-ups through typing, the calculation shown.
#include "CPageCeLens.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Looks the child up by object name and reports which name is missing.
QLineEdit* Edit(const CPageCeLens& page, const char* name)
{
    auto* edit = page.findChild<QLineEdit*>(QString::fromLatin1(name));
    EXPECT_NE(edit, nullptr) << name;
    return edit;
}

QString Result(const CPageCeLens& page) { return page.findChild<QPlainTextEdit*>(QStringLiteral("result"))->toPlainText(); }

}  // namespace

TEST(LensPage, StartsOnTheQuarterInchSensorWithTheFieldOfViewToCompute)
{
    CPageCeLens page;
    auto* sensor = page.findChild<QComboBox*>(QStringLiteral("sensor"));
    ASSERT_NE(sensor, nullptr);
    // The combo box holds the same nine rows as the calculator's table.
    EXPECT_EQ(sensor->count(), 9);
    EXPECT_EQ(sensor->currentText(), QStringLiteral("1/2.5英寸"));
    const std::pair<const char*, const char*> fields[] = {
        {"pixelSize", "38"},    {"resolutionWidth", "1280"}, {"resolutionHeight", "960"}, {"focalLength", "25"},
        {"workingDistance", "200"}, {"fovWidth", "0"},       {"fovHeight", "0"},
    };
    for (const auto& [name, text] : fields)
        EXPECT_EQ(Edit(page, name)->text(), QString::fromLatin1(text)) << name;
    EXPECT_EQ(page.ModeButtons()->checkedId(), kLensFieldOfView);
    // The pixel size is disabled for a table sensor, and the field of view is disabled because it
    // is what this mode computes.
    EXPECT_FALSE(Edit(page, "pixelSize")->isEnabled());
    EXPECT_FALSE(Edit(page, "fovWidth")->isEnabled());
    EXPECT_TRUE(Result(page).isEmpty());
}

TEST(LensPage, ModeButtonsDisableTheEditOfTheQuantityToCompute)
{
    CPageCeLens page;
    struct Case {
        int mode;
        bool focal, distance, fov;
    };
    // Each mode disables only the edits of the quantity it computes, and the field of view counts
    // as one quantity with two edits.
    const Case cases[] = {{kLensFocalLength, false, true, true},
                          {kLensWorkingDistance, true, false, true},
                          {kLensFieldOfView, true, true, false}};
    for (const Case& c : cases) {
        page.ModeButtons()->button(c.mode)->click();
        EXPECT_EQ(Edit(page, "focalLength")->isEnabled(), c.focal) << c.mode;
        EXPECT_EQ(Edit(page, "workingDistance")->isEnabled(), c.distance) << c.mode;
        EXPECT_EQ(Edit(page, "fovWidth")->isEnabled(), c.fov) << c.mode;
        EXPECT_EQ(Edit(page, "fovHeight")->isEnabled(), c.fov) << c.mode;
    }
}

TEST(LensPage, CalculateLensWritesTheResultAndTheComputedEdit)
{
    CPageCeLens page;
    page.CalculateLens();
    // ResultText keeps the "\r\n", while the text box shows a plain "\n".
    EXPECT_EQ(page.ResultText(), "视野范围:46.4, 34.4\r\n放大倍率: 0.125");
    EXPECT_EQ(Result(page), QStringLiteral("视野范围:46.4, 34.4\n放大倍率: 0.125"));
    EXPECT_EQ(Edit(page, "fovWidth")->text(), QStringLiteral("46.4"));
    EXPECT_EQ(Edit(page, "fovHeight")->text(), QStringLiteral("34.4"));

    // now the other way round: the field of 50 x 100 mm, the height decides the focal length
    page.ModeButtons()->button(kLensFocalLength)->click();
    Edit(page, "fovWidth")->setText(QStringLiteral("50"));
    Edit(page, "fovHeight")->setText(QStringLiteral("100"));
    page.CalculateLens();
    EXPECT_EQ(Result(page), QStringLiteral("焦距:8.6\n放大倍率: 0.043"));
    EXPECT_EQ(Edit(page, "focalLength")->text(), QStringLiteral("8.6"));

    // "abc" parses to 0, which makes the result invalid. The focal edit keeps 8.6 because a
    // failure stores nothing.
    Edit(page, "workingDistance")->setText(QStringLiteral("abc"));
    page.CalculateLens();
    EXPECT_EQ(Result(page), QStringLiteral("参数无效"));
    EXPECT_EQ(Edit(page, "workingDistance")->text(), QStringLiteral("0"));  // the value that was used
    EXPECT_EQ(Edit(page, "focalLength")->text(), QStringLiteral("8.6"));
}

TEST(LensPage, PixelSizeFollowsTheSensorAndTypedResolution)
{
    CPageCeLens page;
    auto* sensor = page.findChild<QComboBox*>(QStringLiteral("sensor"));
    QLineEdit* pixel = Edit(page, "pixelSize");
    // Choosing the custom row enables the pixel edit and leaves its 38 as it was.
    sensor->setCurrentIndex(LensCalculator::CustomRow());
    EXPECT_TRUE(pixel->isEnabled());
    EXPECT_EQ(pixel->text(), QStringLiteral("38"));

    pixel->setText(QStringLiteral("5.5"));
    page.CalculateLens();
    EXPECT_EQ(page.ResultText(), "视野范围:56.3, 42.2\r\n放大倍率: 0.125");  // 7.04 x 5.28 mm at 1:8

    // Back on a table row, the edit is disabled again and refilled from height over rows: 4.3 mm /
    // 960 = 4.47917 um.
    sensor->setCurrentIndex(5);
    EXPECT_FALSE(pixel->isEnabled());
    EXPECT_EQ(pixel->text(), QStringLiteral("4.47917"));

    QLineEdit* width = Edit(page, "resolutionWidth");
    width->clear();
    // Each keystroke reruns the follow-up, and the last one gives 5.8 mm / 640 = 9.0625 um.
    QTest::keyClicks(width, QStringLiteral("640"));
    EXPECT_EQ(pixel->text(), QStringLiteral("9.0625"));
    EXPECT_EQ(width->text(), QStringLiteral("640"));  // the edit being typed in keeps its text

    QLineEdit* height = Edit(page, "resolutionHeight");
    height->selectAll();
    QTest::keyClick(height, Qt::Key_Delete);  // a height of 0 leaves the pixel size
    EXPECT_EQ(pixel->text(), QStringLiteral("9.0625"));
    // The cleared height stays empty rather than being rewritten to 0.
    EXPECT_TRUE(height->text().isEmpty());
}

TEST(LensPage, EnterAndEscapeNeverReachTheHostWindowsButtons)
{
    QDialog host;
    auto* layout = new QVBoxLayout(&host);
    auto* outside = new QLineEdit(&host);
    auto* page = new CPageCeLens(&host);
    auto* ok = new QPushButton(QStringLiteral("OK"), &host);
    // The dialog's default button is the one that Return would press.
    ok->setDefault(true);
    layout->addWidget(outside);
    layout->addWidget(page);
    layout->addWidget(ok);
    host.show();
    QSignalSpy clicked(ok, &QPushButton::clicked);

    // The keys go to the focused widget, so the window is shown first.
    QTest::keyClick(outside, Qt::Key_Return);  // the host's own edit: the default button fires
    ASSERT_EQ(clicked.count(), 1);

    QLineEdit* inPage = Edit(*page, "focalLength");
    // Return, keypad Enter and Escape typed in a page edit are all consumed. The default button
    // does not fire again, and Escape does not close the dialog.
    QTest::keyClick(inPage, Qt::Key_Return);
    QTest::keyClick(inPage, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(inPage, Qt::Key_Escape);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(host.isVisible());
}
