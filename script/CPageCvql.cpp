// The query page's controls, its execute/redo state and the layout that follows its size.
#include "CPageCvql.h"

#include "AppGlobals.h"
#include "MessageBoxSeam.h"
#include "ReadingQuery.h"
#include "ScriptPageHost.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The fixed button size; AdjustControls places the buttons by their 22-pixel height.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 22;

QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->resize(kButtonWidth, kButtonHeight);
    // Without auto-default, Enter in the page presses none of the buttons.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CPageCvql::CPageCvql(ScriptPageHost* host, QWidget* parent) : QWidget(parent), m_host(host)
{
    m_query = new QPlainTextEdit(this);
    m_query->setObjectName(QStringLiteral("query"));
    m_execute = MakeButton(QStringLiteral("执行"), "execute", this);
    m_view = MakeButton(QStringLiteral("视图"), "view", this);
    m_tutorial = MakeButton(QStringLiteral("教程"), "tutorial", this);
    m_viewMenu = new QMenu(QStringLiteral("控件其它功能"), this);
    m_viewMenu->addAction(QStringLiteral("新建分析图"))->setData(33388);  // nothing behind them yet
    m_viewMenu->addAction(QStringLiteral("仅显示分析窗"))->setData(33389);
    connect(m_execute, &QPushButton::clicked, this, &CPageCvql::ExecuteQuery);
    connect(m_view, &QPushButton::clicked, this, &CPageCvql::ShowView);
    resize(320, 160);
    // Lays out the children for the starting 320×160 size, because no resize event may arrive
    // before the page is first shown.
    AdjustControls();
}

CPageCvql::~CPageCvql() = default;

void CPageCvql::ExecuteQuery()
{
    // Without a host there is no work mode, so the page does nothing.
    if (!m_host)
        return;
    const int mode = m_host->WorkMode();
    if (!IsQueryWorkMode(mode)) {
        ShowMessage(QueryWorkModeMessage(), MsgButtons::Ok, MsgIcon::Information, AppName);
        return;
    }
    // The edit's text is read and trimmed on every press, including a redo press.
    m_queryText = m_query->toPlainText().trimmed();
    if (m_redoState == 1) {  // an empty outcome must not lock the page: redo needs no text
        m_query->setReadOnly(false);
        m_redoState = 0;
        m_queryText = m_savedText;
        m_execute->setText(QStringLiteral("执行"));
    } else {
        // A blank statement leaves the state at 0 and the button unchanged.
        if (m_queryText.isEmpty())
            return;
        // Saved before the run, so a later redo can bring back exactly the statement that was run.
        m_savedText = m_queryText;
        // Any mode other than -3 or -5 that IsQueryWorkMode accepts runs as a user function.
        if (mode == -3)
            RunCvqlStatement();
        else if (mode == -5)
            RunSelectOnReadings();
        else
            RunUserFunction();
        m_query->setReadOnly(true);
        m_redoState = 1;
        m_execute->setText(QStringLiteral("重来"));
    }
    // The edit receives whatever m_queryText holds at this point: in the redo branch that is the
    // saved statement.
    m_query->setPlainText(m_queryText);
}

// The `::` calls the free function of the same name; without it the member would call itself.
void CPageCvql::RunCvqlStatement() { ::RunCvqlStatement(*m_host, m_queryText); }

void CPageCvql::RunSelectOnReadings() { ::RunSelectOnReadings(*m_host, m_queryText); }

void CPageCvql::RunUserFunction() { ::RunUserFunction(*m_host, m_queryText); }

void CPageCvql::ShowView()
{
    // the menu's bottom edge at the button's top-left corner
    const QPoint corner = m_view->mapToGlobal(QPoint(0, 0));
    m_viewMenu->popup(corner - QPoint(0, m_viewMenu->sizeHint().height()));
}

void CPageCvql::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    AdjustControls();
}

void CPageCvql::AdjustControls()
{
    const int w = width();
    const int h = height();
    // The edit fills everything except the bottom 24 pixels. For example, at 320×160 it is 320×136
    // and the buttons sit at y=138.
    m_query->setGeometry(0, 0, w, h - 24);
    m_execute->move(0, h - 22);
    // geometry().right() is the button's last pixel column, so +1 is the first column after it and
    // +2 adds a gap: with the execute button at x 0 to 74, the view button starts at x=77.
    m_view->move(m_execute->geometry().right() + 1 + 2, h - 22);
    // Aligned to the right edge with a 2-pixel margin: 320-75-2 gives x=243.
    m_tutorial->move(w - m_tutorial->width() - 2, h - 22);
}

void CPageCvql::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();  // the page has no default button to press or dialog to close
        return;
    }
    QWidget::keyPressEvent(event);
}
