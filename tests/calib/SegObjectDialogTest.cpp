// The segmented-object dialog: the object count, a picked object's measures, a stale pick, the
// threshold steps.
#include "CDlgSegObject.h"
#include "CSegObjView.h"
#include "ZkImageCv.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QSlider>
#include <QTest>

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

// The lower threshold of "简单阈值" over a part of grey 100: keys segment at each step, a drag
// once at its release.
TEST(SegObjectDialog, EveryThresholdStepSegmentsAgain)
{
    ZkImage frame = zkCreateImage(RIT_GRAY, 400, 300);
    cv::rectangle(zkiAsMat(frame), cv::Rect(100, 80, 120, 90), cv::Scalar(100), cv::FILLED);
    CDlgSegObject dialog;
    dialog.m_pImage = frame;
    dialog.show();
    dialog.MethodCombo()->setCurrentIndex(1);
    QSlider* lower = dialog.LowerSlider();
    ASSERT_TRUE(lower->isEnabled());
    lower->setValue(99);
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("物体数量：1"));
    lower->setFocus();
    QTest::keyClick(lower, Qt::Key_Right);
    QTest::keyClick(lower, Qt::Key_Right);
    EXPECT_EQ(lower->value(), 101);
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("物体数量：0"));
    QTest::keyClick(lower, Qt::Key_Home);
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("物体数量：1"));

    lower->setSliderDown(true);  // dragging the handle
    lower->setValue(180);
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("物体数量：1"));
    lower->setSliderDown(false);
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("物体数量：0"));
    zkDestroyImage(frame);
}
