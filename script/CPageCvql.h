// The query page: one statement about the active sight, run by the main window's work mode.
#pragma once

#include <QWidget>

class QMenu;
class QPlainTextEdit;
class QPushButton;
class ScriptPageHost;

/// The page hosted by CPaneCvql. 执行 runs the edit's statement by the host's work mode (-3 a
/// query-language statement on the picture, -5 a SELECT over the readings, -1 a user function;
/// any other mode shows the mode message) and shows the outcome in the read-only edit; the button
/// then reads 重来 and brings the statement back as it was run. 视图 pops up menu 138, whose two
/// commands do nothing yet; 教程 does nothing. Enter belongs to the edit, Escape does nothing.
/// Children are named for tests: "query", "execute", "view", "tutorial". Thread: GUI.
class CPageCvql : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 475;
    static constexpr int kMenuId = 138;

    /// `host` is borrowed and may be null (the page then does nothing).
    explicit CPageCvql(ScriptPageHost* host, QWidget* parent = nullptr);
    ~CPageCvql() override;

    void SetHost(ScriptPageHost* host) { m_host = host; }

    /// Button 1067: execute, or in the redo state bring the saved statement back.
    void ExecuteQuery();
    void RunCvqlStatement();
    void RunSelectOnReadings();
    void RunUserFunction();

    /// 0 ready to execute, 1 showing an outcome.
    int RedoState() const { return m_redoState; }
    /// Menu 138 "控件其它功能" (33388 "新建分析图", 33389 "仅显示分析窗").
    QMenu* ViewMenu() const { return m_viewMenu; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowView();
    void AdjustControls();

    ScriptPageHost* m_host;
    int m_redoState = 0;
    QPlainTextEdit* m_query = nullptr;
    QString m_queryText;
    QString m_savedText;
    QPushButton* m_execute = nullptr;
    QPushButton* m_view = nullptr;
    QPushButton* m_tutorial = nullptr;
    QMenu* m_viewMenu = nullptr;
};
