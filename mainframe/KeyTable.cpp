// The key table of the main window: new, copy, paste, cut, undo, pane cycling, open and save.
#include "KeyTable.h"

namespace {

constexpr int kCmdFileNew = 57600;
constexpr int kCmdEditCopy = 57634;
constexpr int kCmdEditPaste = 57637;
constexpr int kCmdEditCut = 57635;
constexpr int kCmdEditUndo = 57643;
constexpr int kCmdNextPane = 57680;
constexpr int kCmdPrevPane = 57681;
constexpr int kCmdOpenProject = 33113;
constexpr int kCmdSaveProject = 33114;

}  // namespace

const std::vector<CommandKey>& MainFrameKeys()
{
    static const std::vector<CommandKey> keys = {
        {Qt::CTRL | Qt::Key_N, kCmdFileNew},
        {Qt::CTRL | Qt::Key_C, kCmdEditCopy},
        {Qt::CTRL | Qt::Key_Insert, kCmdEditCopy},
        {Qt::CTRL | Qt::Key_V, kCmdEditPaste},
        {Qt::SHIFT | Qt::Key_Insert, kCmdEditPaste},
        {Qt::CTRL | Qt::Key_X, kCmdEditCut},
        {Qt::SHIFT | Qt::Key_Delete, kCmdEditCut},
        {Qt::CTRL | Qt::Key_Z, kCmdEditUndo},
        {Qt::ALT | Qt::Key_Backspace, kCmdEditUndo},
        {QKeyCombination(Qt::Key_F6), kCmdNextPane},
        {Qt::SHIFT | Qt::Key_F6, kCmdPrevPane},
        // the File menu shows these two keys beside its items, so they must work
        {Qt::CTRL | Qt::Key_O, kCmdOpenProject},
        {Qt::CTRL | Qt::Key_S, kCmdSaveProject},
    };
    return keys;
}

int CommandOfKey(QKeyCombination key)
{
    for (const CommandKey& entry : MainFrameKeys())
        if (entry.key == key)
            return entry.commandId;
    return 0;
}
