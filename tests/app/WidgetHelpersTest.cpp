// Dialog anchoring, combo helpers, the colour list, the clipboard picture and the printer check
// (offscreen).
#include "CAutoLayout.h"
#include "CWindowDelegate.h"
#include "ClipboardImage.h"
#include "FilePrinterFallback.h"
#include "PdfPrintSystem.h"
#include "TestFolder.h"
#include "WidgetHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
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
[[maybe_unused]] auto* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace

TEST(CAutoLayout, AnchorsAddUpOverSuccessiveResizes)
{
    QDialog dialog;
    dialog.resize(400, 300);
    auto* ok = new QPushButton(&dialog);
    ok->setObjectName("ok");
    ok->setGeometry(300, 260, 80, 24);
    auto* list = new QWidget(&dialog);
    list->setGeometry(10, 10, 380, 240);

    CAutoLayout layout;
    EXPECT_FALSE(layout.IsBound());
    layout.MoveControl(ok, CAutoLayout::MoveRight);  // not bound: nothing moves
    EXPECT_EQ(ok->pos(), QPoint(300, 260));
    layout.Attach(&dialog);
    for (QSize size : {QSize(450, 320), QSize(500, 350)}) {
        layout.OnSize(size.width(), size.height());
        layout.MoveControl("ok", CAutoLayout::MoveRight | CAutoLayout::MoveDown);
        layout.MoveControl(list, CAutoLayout::Widen | CAutoLayout::Heighten);
        layout.Commit();
    }
    EXPECT_EQ(ok->geometry(), QRect(400, 310, 80, 24));  // the sum of both changes
    EXPECT_EQ(list->geometry(), QRect(10, 10, 480, 290));
}

TEST(CAutoLayout, ADelegateWindowFollowsAndTheCanvasTakesItsSize)
{
    QDialog dialog;
    dialog.resize(400, 300);
    auto* canvas = new QWidget(&dialog);
    canvas->setGeometry(10, 10, 300, 200);
    CWindowDelegate delegate;
    delegate.Create(canvas, nullptr, "view", 640, 480, __zk_rect{0, 0, 300, 200});
    CWindowDelegate unbound;

    CAutoLayout layout;
    layout.Attach(&dialog);
    layout.OnSize(420, 330);
    layout.MoveDelegate(&delegate, CAutoLayout::Widen | CAutoLayout::Heighten);
    layout.MoveDelegate(&unbound, CAutoLayout::Widen);  // no window: left alone
    layout.Commit();
    EXPECT_EQ(canvas->geometry(), QRect(10, 10, 320, 230));
    const __zk_rect display = delegate.GetDisplayRect();
    EXPECT_EQ(display.right - display.left, 320);
    EXPECT_EQ(display.bottom - display.top, 230);
}

TEST(WidgetHelpers, ComboItemData)
{
    QComboBox combo;
    for (int value : {5, 9, 5})
        combo.addItem(QString::number(value), value);
    SelectComboByItemData(&combo, 5);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(GetComboItemData(&combo), 5);
    SelectComboByItemData(&combo, 7);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(GetComboItemData(&combo), -1);
}

TEST(WidgetHelpers, ColourListHoldsTheNamedRows)
{
    QComboBox combo;
    combo.addItem("old");
    FillColorCombo(&combo);
    ASSERT_EQ(combo.count(), 15);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("黑色"));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(combo.itemData(i).toInt(), i);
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
    EXPECT_EQ(zkiGetData(image)[0], 30);  // blue first
    EXPECT_EQ(zkiGetData(image)[2], 10);
    zkDestroyImage(image);
    EXPECT_EQ(QImage(folder.Path("tmp/zol_clipboard.bmp")).pixel(3, 2), qRgb(10, 20, 30));

    QGuiApplication::clipboard()->setText("text only");
    EXPECT_EQ(LoadClipboardImage(), nullptr);
    EXPECT_TRUE(folder.Exists("tmp/zol_clipboard.bmp"));  // the earlier paste's file stays
}

TEST(PrinterCheck, TrueWithAPrinterOrTheFileOneAndFalseWhereNeitherCanBeMade)
{
    PdfPrintSystem system(QStringLiteral("unused.pdf"));
    EXPECT_TRUE(IsPrinterInstalled());
    system.hasPrinters = false;
    EXPECT_FALSE(IsPrinterInstalled());  // a system that offers nothing at all
    FilePrinterFallback fallback(system);
    SetPrintSystem(&fallback);
    EXPECT_TRUE(IsPrinterInstalled()) << "the PDF file printer stands in";
    SetPrintSystem(&system);
}
