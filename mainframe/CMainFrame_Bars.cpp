// The main window's toolbars, status bar and link label.
#include "CMainFrame.h"

#include "CLabelUrl.h"
#include "CMyToolBar.h"
#include "StatusBarLayout.h"
#include "ToolbarTable.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStatusBar>

#include <functional>

namespace {

constexpr int kLinkLabelId = 323;
constexpr QSize kToolIconSize(24, 24);

// Returns a null icon unless the bundled resource ":/icons/<icon>.svg" exists. When themeIcon is
// non-empty, the desktop theme's icon is preferred and the bundled one is its fallback. A null
// result makes CreateToolBar reject the whole bar.
QIcon ButtonIcon(const ToolbarButton& button)
{
    const QString ours = QStringLiteral(":/icons/%1.svg").arg(QLatin1String(button.icon));
    if (!QFile::exists(ours))
        return QIcon();
    const QIcon fallback(ours);
    // Only the first character is tested, so an empty themeIcon skips the theme lookup; themeIcon
    // itself must not be null.
    if (*button.themeIcon)
        return QIcon::fromTheme(QLatin1String(button.themeIcon), fallback);
    return fallback;
}

// Fills one bar from its table row; false when a button has no action or no icon.
bool CreateToolBar(CMyToolBar* bar, const ToolbarSpec& spec, const std::function<QAction*(int)>& actionOf)
{
    // The object name is built from the row's resource id, e.g. resourceId 128 gives "toolbar128".
    bar->setObjectName(QStringLiteral("toolbar%1").arg(spec.resourceId));
    bar->setProperty("resourceId", spec.resourceId);
    bar->setWindowTitle(QString::fromUtf8(spec.title));
    bar->setIconSize(kToolIconSize);
    for (const ToolbarButton& button : spec.buttons) {
        // Command id 0 in a button row stands for a separator, not a command.
        if (button.commandId == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = actionOf(button.commandId);
        const QIcon icon = ButtonIcon(button);
        // One button without an action or icon fails the whole bar; the caller then deletes the
        // bar with any buttons already added.
        if (!action || icon.isNull())
            return false;
        // The action is shared with menus and shortcuts, so an icon it already has is kept and the
        // toolbar's icon only fills a gap.
        if (action->icon().isNull())
            action->setIcon(icon);
        bar->addAction(action);
    }
    return true;
}

} // namespace

// Builds one bar per toolbar table row, in table order, into m_toolBars. DockPanesAndBars picks
// bars by that position. CreateCommands must run first, because CommandAction returns null for ids
// not yet in m_actions and that fails the bar.
bool CMainFrame::CreateToolBars()
{
    for (const ToolbarSpec& spec : MainFrameToolbars()) {
        auto* bar = new CMyToolBar(this);
        if (!CreateToolBar(bar, spec, [this](int id) { return CommandAction(id); })) {
            qWarning("Failed to create toolbar");
            // Bars pushed before the failing one stay in m_toolBars.
            delete bar;
            return false;
        }
        m_toolBars.push_back(bar);
    }
    return true;
}

bool CMainFrame::CreateStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(false);
    setStatusBar(bar);
    // Pane 0 is a stretching widget on the left; the others are permanent widgets on the right, in
    // index order.
    for (int i = 0; i < kStatusPaneCount; ++i) {
        auto* pane = new QLabel(QString::fromUtf8(StatusIndicatorText(i)), bar);
        pane->setObjectName(QStringLiteral("statusPane%1").arg(i));
        // This initial paneId is replaced by the layout's id in LayoutStatusBar.
        pane->setProperty("paneId", kStatusIndicatorIds[i]);
        if (i == 0) {
            pane->setText(QStringLiteral("就绪"));
            bar->addWidget(pane, 1);
        } else {
            bar->addPermanentWidget(pane);
        }
        m_statusPanes.push_back(pane);
    }
    // the link label covers the last pane whatever its size
    auto* cover = new QHBoxLayout(m_statusPanes[8]);
    // A zero-margin layout inside the pane makes the link label fill the whole pane.
    cover->setContentsMargins(0, 0, 0, 0);
    m_linkLabel = new CLabelUrl(m_statusPanes[8]);
    m_linkLabel->setObjectName(QStringLiteral("linkLabel"));
    m_linkLabel->setProperty("controlId", kLinkLabelId);
    m_linkLabel->setAccessibleName(QStringLiteral("this is url label"));
    cover->addWidget(m_linkLabel);
    m_linkLabel->SetTextColor(QColor(255, 255, 255));
    m_linkLabel->SetTextFont(QStringLiteral("黑体"), 11, 0x12, 0x200);
    m_linkLabel->raise();
    // Gives the panes their widths for the window's current width right away.
    LayoutStatusBar();
    return true;
}

// Does nothing before CreateStatusBar has filled m_statusPanes, or when LayoutStatusPanes yields
// no layout for this width; the old widths then stay.
void CMainFrame::LayoutStatusBar()
{
    if (m_statusPanes.empty())
        return;
    const auto layout = LayoutStatusPanes(width());
    if (!layout)
        return;
    for (int i = 0; i < kStatusPaneCount; ++i) {
        QLabel* pane = m_statusPanes[i];
        const StatusPaneLayout& p = (*layout)[i];
        pane->setProperty("paneId", p.id);
        if (i == 0) {
            // Pane 0 gets no fixed width so its stretch takes whatever the fixed panes leave.
            pane->setMinimumWidth(0);
            pane->setFrameShape(QFrame::NoFrame);
        } else {
            pane->setFixedWidth(p.width);
        }
    }
    // Raised again so the label stays above its pane after the widths change.
    m_linkLabel->raise();
}
