// The main window's run pane forwards.
#include "MainFramePanes.h"

void MainFramePanes::ClearInspectionImages() {}
void MainFramePanes::ClearThumbnails() {}
void MainFramePanes::ShowPage(int /*taskType*/) {}
void MainFramePanes::ShowInspecting() {}
void MainFramePanes::ShowIdle() {}
void MainFramePanes::ResetColumns(int /*taskType*/, CAppVarsManager* /*store*/) {}
void MainFramePanes::LockButtons(bool /*running*/) {}
void MainFramePanes::UpdateResult(CAppVarsManager* /*store*/) {}
void MainFramePanes::UpdateReadingValues() {}
void MainFramePanes::AddRecord(CAppVarsManager* /*store*/) {}
void MainFramePanes::PushImage(ZkImage /*image*/, int /*verdict*/) {}
