// The script editor, the assistant, the variable viewer and the project parameters, off screen.
#include "AppGlobals.h"
#include "CAppVarsManager.h"
#include "CDlgProjParams.h"
#include "CDlgScript.h"
#include "CDlgScriptAssistant.h"
#include "CDlgVarViewer.h"
#include "SeamDoubles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTableWidget>

TEST(ScriptEditor, GivesEveryEventsTextBackByteForByte)
{
    CDlgScript dialog;
    // A lone CR before CRLF, plain CRLF, and LF only: the editor must give each text back without
    // normalising line ends.
    const QString texts[] = {QStringLiteral("x\r\r\ny\r\n"), QStringLiteral("a = 1\r\nb = 2\r\n"), QStringLiteral("z\n")};
    for (int i = 0; i < 3; ++i)
        dialog.EventText(i) = texts[i];
    dialog.show();
    EXPECT_EQ(dialog.Editor()->text(), texts[1]);  // the after-inspection event comes first
    // Switching through the events writes each one's text back on every change.
    for (int i : {0, 2, 1, 0})
        dialog.SelectEvent(i);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dialog.EventText(i), texts[i]) << i;

    // typing in Startup, switching away and back keeps what was typed, CR LF included
    dialog.SelectEvent(2);
    dialog.Editor()->setCursorPosition(0, 0);
    // The typed text is saved to event 2 when the selection moves away, and restored when it comes
    // back.
    dialog.Editor()->insert(QStringLiteral("typed\r\n"));
    dialog.SelectEvent(0);
    EXPECT_EQ(dialog.Editor()->text(), texts[0]);
    dialog.SelectEvent(2);
    EXPECT_EQ(dialog.EventText(2), QStringLiteral("typed\r\nz\n"));
    EXPECT_EQ(dialog.EventText(0), texts[0]);
}

TEST(ScriptAssistant, KeepsItsListInOrderAndFinishesOnlyWithActions)
{
    ScriptedMessageBoxHost boxes;
    SetMessageBoxHost(&boxes);
    CDlgScriptAssistant dialog;
    // With an empty list, finishing leaves m_resultMode at -1.
    dialog.OnFinish(0);
    EXPECT_EQ(dialog.m_resultMode, -1);  // "追加" with no action does nothing
    // Type 1 without a condition is refused with the box text from CheckScriptAction, and nothing
    // is added.
    dialog.SetFields(1, QStringLiteral("first"), QString(), QStringLiteral("x = 1"));
    dialog.OnAdd();
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, QStringLiteral("条件不能为空"));
    dialog.SetFields(0, QStringLiteral("first"), QString(), QStringLiteral("x = 1"));
    dialog.OnAdd();
    dialog.SetFields(4, QStringLiteral("second"), QStringLiteral("x > 3"), QStringLiteral("x = x + 1"));
    dialog.OnAdd();
    // With no row selected, moving does nothing.
    dialog.OnMove(1);  // nothing selected yet
    ASSERT_EQ(dialog.Actions().size(), 2u);
    EXPECT_EQ(dialog.Actions()[0].description, QStringLiteral("first"));
    dialog.findChild<QListWidget*>()->setCurrentRow(1);
    dialog.OnMove(1);  // the last one down: nothing
    // Moving row 1 up swaps the two actions.
    dialog.OnMove(-1);
    EXPECT_EQ(dialog.Actions()[0].description, QStringLiteral("second"));
    dialog.OnFinish(1);
    EXPECT_EQ(dialog.m_resultMode, 1);
    SetMessageBoxHost(nullptr);
}

// Points AppFolder at a scratch folder and records boxes. TearDown resets the global
// InspectTaskType, which one test sets.
class StoreDialogsTest : public testing::Test {
protected:
    void SetUp() override
    {
        AppFolder = QString::fromStdString(m_dir.Path());
        SetMessageBoxHost(&m_boxes);
    }
    void TearDown() override
    {
        SetMessageBoxHost(nullptr);
        InspectTaskType = 0;
    }
    ScratchDir m_dir;
    ScriptedMessageBoxHost m_boxes;
};

TEST_F(StoreDialogsTest, ViewerListsTheTwelveParametersOfCategoryThree)
{
    CAppVarsManager store;
    ASSERT_TRUE(store.Open(m_dir.File("appvars.zoldb"), 3));
    CDlgVarViewer viewer;
    viewer.m_store = &store;
    viewer.m_category = 3;
    // Index 4 of the kind filter, with category 3, lists 12 rows.
    viewer.KindFilter()->setCurrentIndex(4);
    viewer.Fill();
    ASSERT_EQ(viewer.List()->rowCount(), 12);
    QStringList names;
    for (int r = 0; r < 12; ++r)
        names << viewer.List()->item(r, 2)->text();
    // Rows go index by index across the variables: w, jj and uj at [1], then w at [2].
    EXPECT_EQ(names.mid(0, 4), (QStringList{"w[1]", "jj[1]", "uj[1]", "w[2]"}));
    EXPECT_EQ(viewer.List()->item(0, 7)->text(), QStringLiteral("是"));
    for (int c = 0; c < 8; ++c)  // 序号 and the three flags centred, the texts left
        EXPECT_EQ(viewer.List()->item(0, c)->textAlignment(), c == 0 || c >= 5 ? int(Qt::AlignCenter) : 0) << c;
    // The store was opened for category 3 only.
    viewer.m_category = 2;  // a category the store did not load shows nothing
    viewer.Fill();
    EXPECT_EQ(viewer.List()->rowCount(), 0);
}

TEST_F(StoreDialogsTest, ParameterRowsShowWhatWasStoredAndClosingSavesIt)
{
    // With this task type the dialog shows the same 12 rows of category 3 as the viewer.
    InspectTaskType = 3;
    {
        CDlgProjParams dialog;
        ASSERT_TRUE(dialog.Initialise());
        QTableWidget* grid = dialog.Grid();
        ASSERT_EQ(grid->rowCount(), 12);
        // An edited cell is parsed and stored, then rewritten with the stored value to six
        // decimals, so "12,5" shows as 12.000000.
        grid->item(0, 1)->setText(QStringLiteral("12,5"));
        EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("12.000000"));  // what was stored, not "12,5"
        grid->item(2, 1)->setText(QStringLiteral("abc"));
        EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("0.000000"));
        dialog.reject();  // Escape keeps every edit
    }
    // A fresh store read from the file shows that w was saved.
    CAppVarsManager store;
    ASSERT_TRUE(store.Open(m_dir.File("appvars.zoldb"), 3));
    EXPECT_EQ(store.GetValueText("w", 0), "12.000000");
    EXPECT_TRUE(m_boxes.asked.empty());
}
