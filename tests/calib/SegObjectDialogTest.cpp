// The segmented-object dialog: the object count, a picked object's measures, a stale pick.
#include "CDlgSegObject.h"
#include "CSegObjView.h"
#include "ZkImageCv.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <opencv2/imgproc.hpp>

TEST(SegObjectDialog, CountsObjectsAndListsThePickedOne)
{
    ZkImage frame = zkCreateImage(RIT_GRAY, 2448, 2048);
    {
        CDlgSegObject empty;
        empty.m_pImage = frame;
        empty.show();
        EXPECT_EQ(empty.StatusText(), QStringLiteral("物体数量：0"));
    }
    cv::rectangle(zkiAsMat(frame), cv::Rect(800, 600, 1000, 800), cv::Scalar(100), cv::FILLED);
    CDlgSegObject dialog;
    dialog.m_pImage = frame;
    dialog.show();
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("物体数量：1"));
    EXPECT_EQ(dialog.View()->GetScale(), 4.0);
    ASSERT_EQ(dialog.View()->Boxes().size(), 1u);
    dialog.ShowObject(0);
    ASSERT_EQ(dialog.MeasureList()->count(), 9);
    const QString mean = dialog.MeasureList()->item(7)->text();
    EXPECT_TRUE(mean.startsWith(QStringLiteral("平均灰度: \t"))) << mean.toStdString();
    EXPECT_NEAR(mean.section(QLatin1Char('\t'), 1).toDouble(), 100.0, 3.0);  // unscaled; the halving blurs the rim
    dialog.ShowObject(3);  // an index the segmentation does not have
    EXPECT_EQ(dialog.MeasureList()->count(), 9);
    zkDestroyImage(frame);
}
