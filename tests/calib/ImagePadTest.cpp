// The picture pads: a picture handed in and cleared again, selection by a click, the double-click open.
#include "CImagePad.h"

#include "ZkImage.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cstring>

namespace {

// Renders the pad as it would paint and reads the pixel at its centre.
QColor CentrePixel(CImagePad& pad)
{
    const QImage shot = pad.grab().toImage();
    return QColor(shot.pixel(shot.width() / 2, shot.height() / 2));
}

}  // namespace

TEST(ImagePad, ShowsAHandedInPictureOpensItAndClears)
{
    CImagePad pad;
    pad.resize(96, 126);
    pad.show();
    QSignalSpy selected(&pad, &CImagePad::Selected);
    QSignalSpy opened(&pad, &CImagePad::Open);
    // A double click on an empty pad neither selects it nor opens anything.
    QTest::mouseDClick(&pad, Qt::LeftButton);
    EXPECT_EQ(opened.count(), 0) << "an empty pad opens nothing";
    EXPECT_FALSE(pad.IsSelected());

    // A null picture leaves the pad unloaded and drops the given file name.
    pad.SetImage(nullptr, QStringLiteral("none.jpg"));
    EXPECT_FALSE(pad.IsLoaded());
    EXPECT_EQ(pad.GetFileName(), QString());

    // a picture the pad shows at its own size: the pad keeps a copy, not the caller's pixels
    ZkImage image = zkCreateImage(RIT_GRAY, 88, 88);
    std::memset(zkiGetData(image), 70, zkiGetSize(image));
    pad.SetImage(image, QStringLiteral("p2h.jpg"));
    // Overwriting and freeing the caller's image after SetImage must not change what the pad
    // shows, which stays at grey 70.
    std::memset(zkiGetData(image), 200, zkiGetSize(image));
    zkDestroyImage(image);
    EXPECT_TRUE(pad.IsLoaded());
    EXPECT_EQ(pad.GetFileName(), QStringLiteral("p2h.jpg"));
    EXPECT_EQ(CentrePixel(pad), QColor(70, 70, 70));

    // A click selects the pad and emits Selected once; a double click then emits Open with the pad
    // and its file name.
    QTest::mouseClick(&pad, Qt::LeftButton);
    EXPECT_TRUE(pad.IsSelected());
    ASSERT_EQ(selected.count(), 1);
    QTest::mouseDClick(&pad, Qt::LeftButton);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].value<CImagePad*>(), &pad);
    EXPECT_EQ(opened[0][1].toString(), QStringLiteral("p2h.jpg"));

    // Clear unloads the pad, unselects it and forgets the name, all without a signal; afterwards
    // the picture is gone and clicks are ignored as on an empty pad.
    pad.Clear();
    EXPECT_FALSE(pad.IsLoaded());
    EXPECT_FALSE(pad.IsSelected());
    EXPECT_EQ(pad.GetFileName(), QString());
    EXPECT_EQ(selected.count(), 1) << "clearing sends no deselection";
    EXPECT_NE(CentrePixel(pad), QColor(70, 70, 70));
    QTest::mouseClick(&pad, Qt::LeftButton);
    QTest::mouseDClick(&pad, Qt::LeftButton);
    EXPECT_FALSE(pad.IsSelected());
    EXPECT_EQ(opened.count(), 1);
}
