// The checked-in two-sight project: a Mockgrab sight and a physical camera's record with a frame.
#pragma once

#include "AppGlobals.h"
#include "HeadlessSights.h"
#include "ProjectFile.h"
#include "SightSamples.h"

/// The golden file, as the tests find it in the source tree.
inline QString GoldenProjectPath() { return QStringLiteral(QUEL_SOURCE_DIR "/tests/camera/data/two-sights.ybx"); }

/// Fills `sights` with the golden project's two sights and sets the project globals.
inline void MakeGoldenSights(HeadlessSights& sights)
{
    InspectTaskType = 3;
    StartupScript = QStringLiteral("-- 启动\nzol.count = 0\n");
    BeforeInspectScript.clear();
    AfterInspectScript = QStringLiteral("zol.count = zol.count + 1\n");
    CSightView* virtualSight =
        sights.Add(QStringLiteral("sight1"), {QStringLiteral("Mockgrab"), 0, QStringLiteral("resource/defacam")});
    FillSampleSight(*virtualSight, 1, RIT_GRAY, 24, 16, 1, 5);
    CSightView* physical =
        sights.Add(QStringLiteral("sight2"), {QStringLiteral("Gigegrab"), 1, QStringLiteral("Gigegrab1")});
    FillSampleSight(*physical, 2, RIT_RGB, 32, 24, 1, 3);
}
