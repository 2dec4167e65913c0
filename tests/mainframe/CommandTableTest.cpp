// Enable rules and check marks of the main window's commands over run state, project, sights and mode.
#include "CommandTable.h"

#include <gtest/gtest.h>

#include <set>

namespace {

FrameCommandState State(int runState, bool projectOpen, int sightCount = 1, int workMode = -5)
{
    FrameCommandState s;
    s.runState = runState;
    s.projectOpen = projectOpen;
    s.sightCount = sightCount;
    s.workMode = workMode;
    return s;
}

bool Enabled(int id, const FrameCommandState& s)
{
    const CommandEntry* entry = FindMainFrameCommand(id);
    EXPECT_NE(entry, nullptr) << id;
    return entry && EvaluateCommandRule(*entry, s).enabled;
}

} // namespace

TEST(CommandTable, EveryCommandIdOnceAndUnknownIdsAbsent)
{
    std::set<int> ids;
    for (const CommandEntry& entry : MainFrameCommands())
        EXPECT_TRUE(ids.insert(entry.id).second) << "duplicate " << entry.id;
    EXPECT_EQ(ids.size(), 36u);
    EXPECT_EQ(FindMainFrameCommand(33062), nullptr);  // a tool command belongs to the sight
    EXPECT_EQ(FindMainFrameCommand(57600), nullptr);  // the application's new command
}

TEST(CommandTable, ProjectAndRunRulesOverRunStateAndProject)
{
    struct Case {
        int id;
        bool idleNoProject, idleProject, monitorProject, inspectProject;
    };
    const Case cases[] = {
        {33309, true, true, false, false},   // new
        {33113, true, true, false, false},   // open
        {32790, false, true, false, false},  // close
        {33114, true, true, false, false},   // save: needs a sight, not a project
        {33307, true, true, false, false},   // save as
        {33137, false, true, true, false},   // edit scripts
        {33351, false, true, true, false},   // project parameters
        {32834, false, true, false, false},  // monitor run
        {32833, false, true, false, false},  // inspection run
        {32836, false, false, true, true},   // stop
        {33293, false, true, false, false},  // inspect once (mode -5)
        {32889, true, true, false, false},   // navigator toggle
        {32893, true, true, false, false},   // toolbar chooser
        {33411, true, true, true, true},     // calculator toggle
        {57651, true, true, true, true},     // tiling
        {32783, true, true, true, true},     // start-up notice
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Enabled(c.id, State(0, false)), c.idleNoProject) << c.id;
        EXPECT_EQ(Enabled(c.id, State(0, true)), c.idleProject) << c.id;
        EXPECT_EQ(Enabled(c.id, State(1, true)), c.monitorProject) << c.id;
        EXPECT_EQ(Enabled(c.id, State(2, true)), c.inspectProject) << c.id;
    }
}

TEST(CommandTable, SaveNeedsASightAndInspectOnceNeedsInspectionMode)
{
    EXPECT_FALSE(Enabled(33114, State(0, true, 0)));
    EXPECT_FALSE(Enabled(33293, State(0, true, 1, -1)));
}

TEST(CommandTable, WorkModeRules)
{
    // inspection mode: idle with a sight
    EXPECT_TRUE(Enabled(33139, State(0, false)));
    EXPECT_FALSE(Enabled(33139, State(1, false)));
    EXPECT_FALSE(Enabled(33139, State(0, false, 0)));
    // manual measuring: allowed in a monitor run, not in an inspection run, not on a locked sight
    for (int id : {33140, 33146, 33356}) {
        EXPECT_TRUE(Enabled(id, State(1, false))) << id;
        EXPECT_FALSE(Enabled(id, State(2, false))) << id;
        FrameCommandState locked = State(0, false);
        locked.activeSightEditLocked = true;
        EXPECT_FALSE(Enabled(id, locked)) << id;
        EXPECT_FALSE(Enabled(id, State(0, false, 0))) << id;
    }
    // view modes: off during a run only while the mode is inspection; a locked sight does not matter
    for (int id : {33141, 33183, 33145, 33295}) {
        EXPECT_FALSE(Enabled(id, State(1, false, 1, -5))) << id;
        EXPECT_TRUE(Enabled(id, State(2, false, 1, -1))) << id;
        FrameCommandState locked = State(0, false);
        locked.activeSightEditLocked = true;
        EXPECT_TRUE(Enabled(id, locked)) << id;
        EXPECT_FALSE(Enabled(id, State(0, false, 0))) << id;
    }
}

TEST(CommandTable, CheckMarks)
{
    FrameCommandState s = State(0, false, 1, -2);
    s.firstSightRulerType = 4;
    EXPECT_EQ(EvaluateCommandRule(*FindMainFrameCommand(33150), s).checked, true);   // arc
    EXPECT_EQ(EvaluateCommandRule(*FindMainFrameCommand(33148), s).checked, false);  // angle
    EXPECT_EQ(EvaluateCommandRule(*FindMainFrameCommand(33139), s).checked, false);
    // with no sight the ruler items leave their check mark alone
    s.sightCount = 0;
    EXPECT_FALSE(EvaluateCommandRule(*FindMainFrameCommand(33150), s).checked.has_value());
    s.workMode = 7;
    EXPECT_EQ(EvaluateCommandRule(*FindMainFrameCommand(33295), s).checked, true);

    s.calculatorVisible = true;
    s.outputVisible = false;
    EXPECT_EQ(EvaluateCommandRule(*FindMainFrameCommand(33411), s).checked, true);
    EXPECT_EQ(EvaluateCommandRule(*FindMainFrameCommand(33285), s).checked, false);
}
