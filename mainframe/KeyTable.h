// The main window's key table: which key sends which command.
#pragma once

#include <QKeyCombination>

#include <vector>

struct CommandKey {
    QKeyCombination key;
    int commandId;
};

/// Every key of the main window, in table order; a command may have several keys. The keys are
/// window-wide: they work while the window is active, whatever menus are shown.
const std::vector<CommandKey>& MainFrameKeys();
/// The commands a key sends (none, or exactly one).
int CommandOfKey(QKeyCombination key);
