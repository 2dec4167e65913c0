// The Options dialog over the running program: OK hands the sight page's values and the colour
// page's grid to the live Mockgrab sight, Cancel leaves the sight as it was (offscreen).
#include "EditingFixture.h"

#include "ProfileKeys.h"
#include "Settings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <array>
#include <tuple>

namespace {

constexpr int kCmdOptions = 32841, kRulerLine = 33146;

// What the options reach in a sight.
struct SightState {
    std::array<int, 3> magicForce;
    int createAfterRuler, openAnalysis;
    int magnifySize;
    float magnifyTimes;
    int gridRows, gridCols;
    auto Tied() const
    {
        return std::tie(magicForce, createAfterRuler, openAnalysis, magnifySize, magnifyTimes, gridRows, gridCols);
    }
    bool operator==(const SightState& other) const { return Tied() == other.Tied(); }
};

SightState StateOf(CChildFrame* sight)
{
    CSightView* view = sight->GetSightView();
    return {{sight->GetMagicForce(0), sight->GetMagicForce(1), sight->GetMagicForce(2)},
            view->m_createAfterRuler, view->m_openAnalysis, view->GetMagnifySize(), view->GetMagnifyTimes(),
            view->GetGrid()->GetRows(), view->GetGrid()->GetCols()};
}

std::ostream& operator<<(std::ostream& out, const SightState& s)
{
    return out << "magic " << s.magicForce[0] << '/' << s.magicForce[1] << '/' << s.magicForce[2] << ", create "
               << s.createAfterRuler << ", analysis " << s.openAnalysis << ", magnifier " << s.magnifySize << " x"
               << s.magnifyTimes << ", grid " << s.gridRows << 'x' << s.gridCols;
}

template <typename T>
T* Field(QDialog* dialog, const char* name)
{
    T* field = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(field, nullptr) << name;
    return field;
}

// The operator's edits on the sight page and the colour page, then the button `press`.
void EditAndPress(QDialog* dialog, const char* press)
{
    ASSERT_EQ(dialog->objectName(), "CDlgOptions");
    Field<QLineEdit>(dialog, "edit1164")->setText("150");  // above the file's cap of 100
    Field<QLineEdit>(dialog, "edit1165")->setText("30");
    Field<QLineEdit>(dialog, "edit1166")->setText("0");
    Field<QCheckBox>(dialog, "check1167")->setChecked(false);
    Field<QCheckBox>(dialog, "check1168")->setChecked(true);
    Field<QSlider>(dialog, "slider1001")->setValue(200);
    Field<QSlider>(dialog, "slider1002")->setValue(9);
    Field<QLineEdit>(dialog, "edit1206")->setText("5");
    Field<QLineEdit>(dialog, "edit1207")->setText("6");
    Field<QPushButton>(dialog, press)->click();
}

class OptionsOnSightTest : public EditingTest {
protected:
    // Draws a two-point line with the ruler; true when it became a measuring element.
    bool RulerLineMakesAnElement()
    {
        SwitchMode(kRulerLine);
        const std::size_t before = Model()->GetMeasureList().size();
        Click(100, 100);
        Click(200, 100);
        return Model()->GetMeasureList().size() == before + 1;
    }
    // Runs the options command with the edits, answering the dialog with `press`.
    void RunOptions(const char* press)
    {
        m_frame->UpdateCommandUi();
        ModalAnswer answer([press](QDialog* dialog) { EditAndPress(dialog, press); });
        EXPECT_TRUE(m_frame->ExecuteCommand(kCmdOptions));
        EXPECT_EQ(answer.Answered(), 1);
    }
};

}  // namespace

TEST_F(OptionsOnSightTest, OkReachesTheLiveSightAndCancelLeavesIt)
{
    // the operator measures on the live picture: started in measuring mode, the sight stays editable
    CChildFrame* sight = Sight();
    SwitchMode(kRulerLine);
    sight->StopCamera(true);
    ASSERT_NE(sight->StartCamera(1), 0);
    ASSERT_TRUE(sight->IsRunning());
    ASSERT_FALSE(sight->IsEditionLocked());
    ASSERT_EQ(RunState.load(), 0) << "the options are offered only while no run is active";
    const SightState started = StateOf(sight);
    ASSERT_EQ(started.createAfterRuler, 1) << "a fresh folder creates elements while drawing";

    RunOptions("button2");
    EXPECT_EQ(StateOf(sight), started) << "Cancel";
    EXPECT_TRUE(RulerLineMakesAnElement()) << "Cancel";
    EXPECT_EQ(ReadProfileInt(ProfileKeys::kRedMagicForce), 15) << "Cancel writes nothing";

    RunOptions("button1");
    const SightState expected{{150, 30, 0}, 0, 1, 200, 9.0f, 5, 6};
    EXPECT_EQ(StateOf(sight), expected) << "OK";
    EXPECT_TRUE(sight->IsRunning()) << "the sight stays live";
    EXPECT_FALSE(RulerLineMakesAnElement()) << "a drawing is only looked at now";

    // the file keeps the capped value, which is what a sight opened later reads
    EXPECT_EQ(ReadProfileInt(ProfileKeys::kRedMagicForce), 100);
    ASSERT_TRUE(m_app->CreateCameraSight(1, QStringLiteral("Mockgrab"), m_folder.Path(QStringLiteral("resource/defacam"))));
    ASSERT_EQ(m_app->GetSightCount(), 2);
    EXPECT_EQ(StateOf(Sight(1)), (SightState{{100, 30, 0}, 0, 1, 200, 9.0f, 5, 6})) << "a sight opened after OK";
    EXPECT_EQ(StateOf(sight), expected) << "the open sight keeps what it was given";
}

