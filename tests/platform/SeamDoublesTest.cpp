// The seams route to the installed doubles and refuse by default when no one answers.
#include "SeamDoubles.h"

#include <gtest/gtest.h>

TEST(MessageBoxSeam, UnansweredQuestionsRefuse)
{
    SetMessageBoxHost(nullptr);
    EXPECT_EQ(ShowMessage("?", MsgButtons::YesNo), MsgAnswer::No);
    EXPECT_EQ(ShowMessage("?", MsgButtons::YesNoCancel), MsgAnswer::Cancel);
    EXPECT_EQ(ShowMessage("!", MsgButtons::Ok), MsgAnswer::Ok);
}

TEST(MessageBoxSeam, DoublesAnswerAndRecord)
{
    ScopedSeamDoubles doubles;
    doubles.boxes.answers = {MsgAnswer::Yes};
    EXPECT_EQ(ShowMessage(QStringLiteral("确实需要删除当前视场(sight1)吗？"), MsgButtons::YesNo), MsgAnswer::Yes);
    EXPECT_EQ(ShowMessage("again", MsgButtons::YesNo), MsgAnswer::No);
    ASSERT_EQ(doubles.boxes.asked.size(), 2u);
    EXPECT_EQ(doubles.boxes.asked[0].text, QStringLiteral("确实需要删除当前视场(sight1)吗？"));

    EXPECT_TRUE(CurrentProgramLauncher().OpenUrl("http://localhost/"));
    ASSERT_EQ(doubles.launcher.launched.size(), 1u);
    EXPECT_EQ(doubles.launcher.launched[0].kind, LaunchRecord::Kind::Url);
}
