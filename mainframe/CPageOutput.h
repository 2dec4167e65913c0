// The log page of the output pane: every log line of the program, newest on top.
#pragma once

#include <QWidget>

class COutputList;
class LogPageModel;

/// Thread: GUI only; other threads reach it solely by posting MsgLogLine to the main window.
class CPageOutput : public QWidget {
    Q_OBJECT
public:
    explicit CPageOutput(QWidget* parent);

    /// Adds one line on top (the level is not shown); at most 257 lines stay.
    void AddLine(int level, const QString& text);
    LogPageModel* Lines() const { return m_lines; }
    COutputList* List() const { return m_list; }

private:
    LogPageModel* m_lines;
    COutputList* m_list;
};
