// The sight's own small dialogs: the array dialog's canvas reaching every pixel of a large frame at
// 1:1, and the package editor showing the source sight's frame fitted on white.
#include "CCanvasWidget.h"
#include "CDlgArrangeNew.h"
#include "CDlgPackageEditor.h"
#include "CRealView.h"
#include "ZkImageCv.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

TEST(ArrayDialog, OneToOneReachesEveryPixelOfALargeFrame)
{
    // A 2448x2048 frame is larger than the canvas. At 1:1 each scroll range must therefore run up
    // to the frame size minus the canvas size, so that pixel 2447,2047 can be reached.
    ZkImage frame = zkCreateImage(RIT_GRAY, 2448, 2048);
    {
        CDlgArrangeNew dialog(nullptr, frame);
        dialog.show();
        QApplication::processEvents();
        ASSERT_TRUE(dialog.Canvas());
        QScrollBar* h = dialog.HorizontalBar();
        QScrollBar* v = dialog.VerticalBar();
        EXPECT_FALSE(h->isEnabled()) << "the frame fits at the start";
        // Fit-to-window is checked at the start, so the whole frame fits and the bars are off.
        // Unchecking it shows the frame 1:1 and enables both bars.
        dialog.FitWindowBox()->setChecked(false);
        ASSERT_TRUE(h->isEnabled());
        ASSERT_TRUE(v->isEnabled());
        const QWidget* canvas = dialog.Canvas();
        EXPECT_EQ(h->maximum(), 2448 - canvas->width());
        EXPECT_EQ(v->maximum(), 2048 - canvas->height());
        // the picked base point names the canvas pixel under the window's corner
        h->setValue(h->maximum());
        v->setValue(v->maximum());
        // With both bars at their maximum, canvas pixel (width-1, height-1) is the frame's last
        // pixel, so the text reads 2447,2047. With the vertical bar back at 0, canvas (0,0) maps
        // to (h maximum, 0).
        dialog.OnOriginPicked(canvas->width() - 1, canvas->height() - 1);
        EXPECT_EQ(dialog.BasePointText()->text(), QStringLiteral("2447,2047"));
        v->setValue(0);
        dialog.OnOriginPicked(0, 0);
        EXPECT_EQ(dialog.BasePointText()->text(), QStringLiteral("%1,0").arg(h->maximum()));

        // Narrowing the dialog by 100 pixels must make the horizontal range follow the new canvas
        // width.
        dialog.resize(dialog.width() - 100, dialog.height());  // a canvas above its least size
        QApplication::processEvents();
        EXPECT_EQ(h->maximum(), 2448 - canvas->width());
        dialog.FitWindowBox()->setChecked(true);
        EXPECT_FALSE(v->isEnabled());
    }
    zkDestroyImage(frame);
}

TEST(PackageEditor, ShowsTheSourcesFrameFittedOnWhite)
{
    ZkImage frame = zkCreateImage(RIT_RGB, 400, 100);
    // The frame's channels are stored blue first, so the canvas shows these three values in
    // reverse order, as QColor(50, 100, 150).
    zkiAsMat(frame).setTo(cv::Scalar(150, 100, 50));
    CRealView source;
    ASSERT_TRUE(source.FeedFrame(frame, 0));
    zkDestroyImage(frame);

    CDlgPackageEditor dialog(&source);
    dialog.show();
    QApplication::processEvents();
    ASSERT_TRUE(dialog.Canvas());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("编辑检测包"));
    EXPECT_EQ(dialog.View()->GetCanvasName(), "my_package_editor");
    EXPECT_EQ(dialog.View()->GetViewMode(), 3);
    EXPECT_EQ(dialog.View()->GetImageWidth(), 400);
    EXPECT_EQ(dialog.List()->objectName(), QStringLiteral("list1025"));
    const QImage shot = dialog.Canvas()->grab().toImage();
    const int w = shot.width(), hgt = shot.height();
    // The frame is four times as wide as it is tall. A canvas taller than a quarter of its width
    // plus 4 leaves space above and below the fitted frame: the centre and the left edge show the
    // frame's colour, the top row does not.
    ASSERT_GT(hgt, w / 4 + 4) << "a canvas taller than the frame's proportions";
    EXPECT_EQ(QColor(shot.pixel(w / 2, hgt / 2)), QColor(50, 100, 150));
    EXPECT_EQ(QColor(shot.pixel(2, hgt / 2)), QColor(50, 100, 150)) << "fitted to the width";
    EXPECT_NE(QColor(shot.pixel(w / 2, 1)), QColor(50, 100, 150)) << "the whole frame, its proportions kept";

    const char* const checks[] = {"button1230", "button1231"};
    for (const char* name : checks) {
        auto* box = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_TRUE(box->isCheckable()) << name;
    }
    for (const char* name : {"button1207", "button1044", "button1208", "button1232", "button1209"}) {
        auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        // After every click the dialog must still be visible with result 0 and an empty list.
        button->click();  // none of them does anything yet
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(dialog.List()->count(), 0);

    // Without a source sight, the canvas centre must be plain white.
    CDlgPackageEditor blank(nullptr);
    blank.show();
    QApplication::processEvents();
    ASSERT_TRUE(blank.Canvas());
    const QImage empty = blank.Canvas()->grab().toImage();
    EXPECT_EQ(QColor(empty.pixel(empty.width() / 2, empty.height() / 2)), QColor(255, 255, 255)) << "a white canvas";
}
