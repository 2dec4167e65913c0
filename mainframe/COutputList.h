// The log page's list: lines newest first, with a context menu that copies or clears them all.
#pragma once

#include <QListView>

class LogPageModel;

/// Thread: GUI.
class COutputList : public QListView {
    Q_OBJECT
public:
    COutputList(LogPageModel* model, QWidget* parent);

    /// Puts every line, top to bottom, each ended by CR LF, on the clipboard; nothing when empty.
    void OnEditCopy();
    void OnEditClear();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    LogPageModel* m_lines;
};
