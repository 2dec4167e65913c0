// The calculator window off screen: keypad, modes, the reading picker's insertion and the picker itself.
#include "AppGlobals.h"
#include "CDlgElem2Readings.h"
#include "CPageCalcElem2.h"
#include "CPageCeKeys.h"
#include "CPageCeLens.h"
#include "CalculatorKeys.h"
#include "SeamDoubles.h"
#include "ZkReadings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <deque>

namespace {

// Answers the calculator's questions: modes as set, the picker from a queue (empty: Cancel).
class PickerHost : public ScriptPageHost {
public:
    // The run-state test sets these two together so that the calculator refuses to calculate.
    int WorkMode() const override { return workMode; }
    int RunState() const override { return runState; }
    bool HasActiveSight() const override { return false; }
    std::vector<ScriptCanvasObject> ActiveSightObjects() const override { return {}; }
    ScriptImage ActiveSightImage() const override { return nullptr; }
    void RefreshActiveSight() override {}
    // Every call is counted, Cancel included, and the out text is cleared first so a Cancel never
    // carries an old reading; an empty queue answers Cancel.
    bool PickReading(QString& reading) override
    {
        ++asked;
        reading.clear();
        if (picks.empty())
            return false;
        reading = picks.front();
        picks.pop_front();
        return true;
    }
    int workMode = -1;
    int runState = 0;
    int asked = 0;
    std::deque<QString> picks;
};

class CalculatorWindowTest : public testing::Test {
protected:
    // Members are built before this body runs, so the calculator already exists when AppFolder is
    // set; the tests rely on it using the folder and its copied math.esi only later, when it
    // evaluates.
    CalculatorWindowTest()
    {
        AppFolder = folder.path();
        QDir().mkpath(AppFolder + QStringLiteral("/escript"));
        QFile::copy(QStringLiteral(QUEL_SOURCE_DIR "/res/zol/escript/math.esi"), AppFolder + QStringLiteral("/escript/math.esi"));
        calculator.SetHost(&host);
        calculator.show();
    }
    // Press clicks a keypad key through Keys(), while Button finds a window button by the object
    // name "button<id>". The two share ids, so Press(1004) types "1" but Button(1004) switches
    // mode.
    void Press(int id) { calculator.Keys()->Key(id)->click(); }
    void Button(int id) { calculator.findChild<QPushButton*>(QStringLiteral("button%1").arg(id))->click(); }
    QString ButtonText(int id) { return calculator.findChild<QPushButton*>(QStringLiteral("button%1").arg(id))->text(); }
    QString Display() { return calculator.Keys()->findChild<QLineEdit*>(QStringLiteral("display"))->text(); }
    QPlainTextEdit* ExpressionEdit() { return calculator.findChild<QPlainTextEdit*>(QStringLiteral("expression")); }
    QLineEdit* ResultEdit() { return calculator.findChild<QLineEdit*>(QStringLiteral("result")); }

    // The calculator is declared last so it is destroyed first, before the host whose address it
    // keeps from SetHost.
    QTemporaryDir folder;
    ScopedSeamDoubles seams;
    PickerHost host;
    CPageCalcElem2 calculator;
};

}  // namespace

TEST_F(CalculatorWindowTest, KeypadArithmeticBackspaceAndClear)
{
    EXPECT_EQ(calculator.CurrentMode(), CPageCalcElem2::Mode::Keypad);
    EXPECT_EQ(ButtonText(1067), QStringLiteral("="));
    EXPECT_EQ(ButtonText(1004), QStringLiteral("行符"));
    Press(kCalculatorKeyBackspace);  // C on an empty display does nothing
    EXPECT_EQ(Display(), QString());
    for (int id : {1004, 1017, 1006})
        Press(id);
    EXPECT_EQ(Display(), QStringLiteral("1+2"));
    Button(1067);
    EXPECT_EQ(Display(), QStringLiteral("3"));
    // After =, the display shows the result while ExpressionText keeps the expression that was
    // computed.
    EXPECT_EQ(calculator.ExpressionText(), QStringLiteral("1+2"));

    for (int id : {1019, 1021, 1013, 1022, 1027})
        Press(id);
    EXPECT_EQ(Display(), QStringLiteral("3*(9)3.141592"));
    Press(kCalculatorKeyBackspace);
    EXPECT_EQ(Display(), QStringLiteral("3*(9)3.14159"));
    Press(kCalculatorKeyClear);
    EXPECT_EQ(Display(), QString());
    Button(1067);  // an empty expression does nothing
    // An empty list of asked boxes means no message box was shown.
    EXPECT_TRUE(seams.boxes.asked.empty());
}

TEST_F(CalculatorWindowTest, FunctionKeysReplaceTheDisplay)
{
    // Each case clears, types digits and ends with a function key that replaces the display with
    // its result; the trailing note names the keys. 40 then d2b gives 101000, and 70 through d2b
    // and b2d comes back as 70. tan 45 shows "1.0", a float's text form.
    const std::pair<std::vector<int>, const char*> cases[] = {
        {{1031, 1031, 1032}, "255"},   // ff h2d
        {{1004, 1014, 1033}, "10000"}, // 10 h2b
        {{1008, 1014, 1035}, "101000"},  // 40 d2b
        {{1011, 1014, 1035, 1025}, "70"},  // 70 d2b b2d
        {{1008, 1009, 1039}, "1.0"},   // tan 45
        {{1014, 1040}, "0.0"},         // deg 0
    };
    for (const auto& [keys, expected] : cases) {
        Press(kCalculatorKeyClear);
        for (int id : keys)
            Press(id);
        EXPECT_EQ(Display(), QString::fromLatin1(expected)) << expected;
    }
    Press(kCalculatorKeyClear);
    Press(1032);  // a function of an empty display does nothing
    EXPECT_EQ(Display(), QString());
    // SetDisplay puts text in the display directly, without typing keys.
    calculator.Keys()->SetDisplay(QStringLiteral("fg"));
    Press(1032);  // h2d of a bad digit is nil: the display stays
    EXPECT_EQ(Display(), QStringLiteral("fg"));
}

TEST(CalculatorKeys, QuotedArgumentsAreEscapedLiterals)
{
    const CalculatorFunctionKey* h2d = nullptr;
    const CalculatorFunctionKey* sin = nullptr;
    // No window is needed here; the key tables are searched for ids 1032 and 1037.
    for (const CalculatorFunctionKey& key : CalculatorFunctionKeys()) {
        if (key.id == 1032) h2d = &key;
        if (key.id == 1037) sin = &key;
    }
    ASSERT_TRUE(h2d && sin);
    // The display text is placed in a quoted argument with each quote and backslash escaped, so
    // the whole input stays one string literal. sin takes its argument without quotes.
    EXPECT_EQ(CalculatorFunctionExpression(*h2d, QStringLiteral("ff\") os.exit(\"\\")),
              QStringLiteral("h2d(\"ff\\\") os.exit(\\\"\\\\\")"));
    EXPECT_EQ(CalculatorFunctionExpression(*sin, QStringLiteral("30")), QStringLiteral("sin(30)"));
    // The key tables hold 24 token keys and 10 function keys.
    EXPECT_EQ(CalculatorTokenKeys().size(), 24u);
    EXPECT_EQ(CalculatorFunctionKeys().size(), 10u);
}

TEST_F(CalculatorWindowTest, ModesAndTheirButtons)
{
    // 1004 switches to line mode: the expression and result edits appear, the keypad hides and =
    // becomes OK.
    Button(1004);
    EXPECT_EQ(calculator.CurrentMode(), CPageCalcElem2::Mode::Line);
    EXPECT_EQ(ButtonText(1067), QStringLiteral("OK"));
    EXPECT_EQ(ButtonText(1004), QStringLiteral("按键"));
    EXPECT_TRUE(ExpressionEdit()->isVisible());
    EXPECT_TRUE(ResultEdit()->isVisible());
    EXPECT_FALSE(calculator.Keys()->isVisible());

    ExpressionEdit()->setPlainText(QStringLiteral("  d2h(255) \n"));
    // The surrounding spaces and the newline are trimmed before evaluation, and the stored
    // expression is the trimmed text; d2h(255) gives upper-case FF.
    Button(1067);
    EXPECT_EQ(ResultEdit()->text(), QStringLiteral("FF"));
    EXPECT_EQ(calculator.ExpressionText(), QStringLiteral("d2h(255)"));

    Button(1005);
    // Lens mode hides the other three views and disables the reading picker button 1229.
    EXPECT_EQ(calculator.CurrentMode(), CPageCalcElem2::Mode::Lens);
    EXPECT_TRUE(calculator.Lens()->isVisible());
    EXPECT_FALSE(ExpressionEdit()->isVisible() || ResultEdit()->isVisible() || calculator.Keys()->isVisible());
    EXPECT_FALSE(calculator.findChild<QPushButton*>(QStringLiteral("button1229"))->isEnabled());
    Button(1067);  // calculates the lens, not the expression
    EXPECT_FALSE(calculator.Lens()->ResultText().empty());
    // The lens calculation leaves the line-mode result untouched.
    EXPECT_EQ(ResultEdit()->text(), QStringLiteral("FF"));

    Button(1004);  // leaves the lens page for the keypad
    EXPECT_EQ(calculator.CurrentMode(), CPageCalcElem2::Mode::Keypad);
    EXPECT_FALSE(calculator.Lens()->isVisible());
    // Back on the keypad, the picker button is enabled again.
    EXPECT_TRUE(calculator.findChild<QPushButton*>(QStringLiteral("button1229"))->isEnabled());
    EXPECT_EQ(ButtonText(1067), QStringLiteral("="));
}

TEST_F(CalculatorWindowTest, ReadingsGoWhereTheModeTypesAndCancelAddsNothing)
{
    calculator.Keys()->SetDisplay(QStringLiteral("1+"));
    // In keypad mode a picked reading is added at the end of the display; the empty queue answers
    // Cancel, and the display stays as it was.
    Button(1229);  // Cancel
    EXPECT_EQ(Display(), QStringLiteral("1+"));
    host.picks = {QStringLiteral("gap1.length")};
    Button(1229);
    EXPECT_EQ(Display(), QStringLiteral("1+gap1.length"));

    // In line mode the reading goes into the expression edit instead.
    Button(1004);
    ExpressionEdit()->setPlainText(QStringLiteral("2*"));
    Button(1229);  // Cancel
    EXPECT_EQ(ExpressionEdit()->toPlainText(), QStringLiteral("2*"));
    host.picks = {QStringLiteral("ml1.angle")};
    Button(1229);
    EXPECT_EQ(ExpressionEdit()->toPlainText(), QStringLiteral("2*ml1.angle"));
    // Four clicks mean four asks, since Cancel is counted too.
    EXPECT_EQ(host.asked, 4);
}

TEST_F(CalculatorWindowTest, RefusedDuringARunAndClearedWithTheLastSight)
{
    // With these two values the calculator shows exactly one message box and leaves the display as
    // it was, so nothing was evaluated.
    host.workMode = -5;
    host.runState = 2;
    calculator.Keys()->SetDisplay(QStringLiteral("1+2"));
    Button(1067);
    ASSERT_EQ(seams.boxes.asked.size(), 1u);
    EXPECT_EQ(seams.boxes.asked[0].text, QStringLiteral("实时检测模式下不能进行计算"));
    EXPECT_EQ(Display(), QStringLiteral("1+2"));

    Button(1004);
    ExpressionEdit()->setPlainText(QStringLiteral("7"));
    // ClearAndDisable(true) empties both the expression edit and the keypad display, even in line
    // mode, and disables the edit and the picker; false enables them again.
    calculator.ClearAndDisable(true);
    EXPECT_EQ(ExpressionEdit()->toPlainText(), QString());
    EXPECT_EQ(Display(), QString());
    EXPECT_FALSE(ExpressionEdit()->isEnabled());
    EXPECT_FALSE(calculator.findChild<QPushButton*>(QStringLiteral("button1229"))->isEnabled());
    calculator.ClearAndDisable(false);
    EXPECT_TRUE(ExpressionEdit()->isEnabled());
    EXPECT_TRUE(calculator.findChild<QPushButton*>(QStringLiteral("button1229"))->isEnabled());
}

TEST(ReadingPicker, ListsMeasuringReadingsSortedAndPicksOnlyASelection)
{
    ZkReadings line, area, tool;
    line.SetReal("length", 1);
    line.SetReal("angle", 2);
    area.SetReal("area", 3);
    tool.SetReal("score", 4);
    // Only ml2 and ma1 give rows: blob1, whose last field is true, and mark1, which has no
    // readings, give none. Rows read "element.reading" and are sorted as text, so ma1.area comes
    // first.
    const std::vector<ScriptCanvasObject> objects{
        {"ml2", 2306, &line, false}, {"ma1", 1802, &area, false}, {"blob1", 358, &tool, true}, {"mark1", -4095, nullptr, false}};
    CDlgElem2Readings dialog(objects);
    QStringList rows;
    for (int i = 0; i < dialog.List()->count(); ++i)
        rows << dialog.List()->item(i)->text();
    EXPECT_EQ(rows, (QStringList{"ma1.area", "ml2.angle", "ml2.length"}));

    dialog.show();
    dialog.OnConfirm();  // nothing selected: stays open
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.m_strReading.isEmpty());
    // A double-click accepts with the current row and closes the dialog.
    dialog.List()->setCurrentRow(1);
    emit dialog.List()->itemDoubleClicked(dialog.List()->item(1));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strReading, QStringLiteral("ml2.angle"));

    CDlgElem2Readings empty({{"mark1", -4095, nullptr, false}});
    empty.show();
    // With no rows, confirming does nothing; only reject closes it, with Rejected.
    EXPECT_EQ(empty.List()->count(), 0);
    empty.OnConfirm();
    EXPECT_TRUE(empty.isVisible());
    empty.reject();
    EXPECT_EQ(empty.result(), QDialog::Rejected);
}
