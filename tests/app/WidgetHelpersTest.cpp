// Combo helpers, the colour list, read-only fields, the clipboard picture and the printer check
// (offscreen).
#include "ClipboardImage.h"
#include "FilePrinterFallback.h"
#include "PdfPrintSystem.h"
#include "ReadOnlyField.h"
#include "TestFolder.h"
#include "WidgetHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {
// One QApplication serves the whole test program: it is created before the first test and
// destroyed after the last. argc and argv are static because QApplication keeps referring to them
// while it lives.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_app_ui";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};
// Registration runs during static initialisation, and gtest takes ownership of the environment
// object.
[[maybe_unused]] auto* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace

TEST(WidgetHelpers, ComboItemData)
{
    QComboBox combo;
    for (int value : {5, 9, 5})
        combo.addItem(QString::number(value), value);
    // Two items carry 5, and the first match, index 0, is selected.
    SelectComboByItemData(&combo, 5);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(GetComboItemData(&combo), 5);
    // A value with no matching item clears the selection to -1, and GetComboItemData then also
    // reports -1.
    SelectComboByItemData(&combo, 7);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(GetComboItemData(&combo), -1);
}

TEST(WidgetHelpers, ColourListHoldsTheNamedRows)
{
    QComboBox combo;
    combo.addItem("old");
    // FillColorCombo replaces the "old" item, adds the 15 named colours with their row index as
    // item data, and selects row 0.
    FillColorCombo(&combo);
    ASSERT_EQ(combo.count(), 15);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("黑色"));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(combo.itemData(i).toInt(), i);
}

// A field that only shows a value is drawn in the window's colour, an editable one in the entry colour.
TEST(ReadOnlyField, IsDrawnInTheWindowColourAndTakesNoTyping)
{
    QLineEdit shown, editable;
    ShowAsReadOnly(&shown);
    auto inside = [](QLineEdit& edit) {
        edit.resize(120, 24);
        // The widget is rendered at 120 x 24 and its centre pixel (60, 12) is sampled, away from
        // the frame.
        return edit.grab().toImage().pixelColor(60, 12);
    };
    EXPECT_TRUE(shown.isReadOnly());
    EXPECT_EQ(inside(shown), shown.palette().color(QPalette::Window));
    EXPECT_EQ(inside(editable), editable.palette().color(QPalette::Base));
    EXPECT_NE(inside(shown), inside(editable));
}

TEST(ClipboardImage, PictureBecomesA24BitImageAndAFile)
{
    TestFolder folder;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    QGuiApplication::clipboard()->setImage(picture);
    ZkImage image = LoadClipboardImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(zkiGetImageType(image), RIT_RGB);
    EXPECT_EQ(zkiGetWidth(image), 4);
    // Pixels are stored blue first: blue 30 sits at byte 0 and red 10 at byte 2.
    EXPECT_EQ(zkiGetData(image)[0], 30);  // blue first
    EXPECT_EQ(zkiGetData(image)[2], 10);
    zkDestroyImage(image);
    // Loading also saves the picture as tmp/zol_clipboard.bmp in the program folder.
    EXPECT_EQ(QImage(folder.Path("tmp/zol_clipboard.bmp")).pixel(3, 2), qRgb(10, 20, 30));

    QGuiApplication::clipboard()->setText("text only");
    // A clipboard holding only text gives null and leaves the earlier file in place.
    EXPECT_EQ(LoadClipboardImage(), nullptr);
    EXPECT_TRUE(folder.Exists("tmp/zol_clipboard.bmp"));  // the earlier paste's file stays
}

TEST(PrinterCheck, TrueWithAPrinterOrTheFileOneAndFalseWhereNeitherCanBeMade)
{
    PdfPrintSystem system(QStringLiteral("unused.pdf"));
    // The first two checks show that IsPrinterInstalled consults this system as soon as it is
    // constructed.
    EXPECT_TRUE(IsPrinterInstalled());
    system.hasPrinters = false;
    EXPECT_FALSE(IsPrinterInstalled());  // a system that offers nothing at all
    FilePrinterFallback fallback(system);
    SetPrintSystem(&fallback);
    EXPECT_TRUE(IsPrinterInstalled()) << "the PDF file printer stands in";
    // The plain system is restored before fallback goes out of scope.
    SetPrintSystem(&system);
}
