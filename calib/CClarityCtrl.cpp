// The clarity curve of the active sight, shown in the main window's status bar while switched on.
#include "CClarityCtrl.h"

#include "CCameraView.h"
#include "ClarityMeasure.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int kTickMs = 100;  // at most ten measures a second
constexpr std::size_t kKeptValues = 100;
}  // namespace

CClarityCtrl::CClarityCtrl(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setVisible(false);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &CClarityCtrl::OnTick);
    m_timer->start();
}

void CClarityCtrl::OnTick()
{
    CCameraView* view = m_source ? m_source() : nullptr;
    const bool shown = view && view->IsClarityCtrlVisible();
    if (shown != isVisible())
        setVisible(shown);
    if (!shown || !view->IsFrameFeeded())
        return;
    view->LockFrame(0);
    ZkImage copy = zkCloneImage(view->GetCurFrame());
    view->UnlockFrame(0);
    const double clarity = ClarityOf(copy);  // measured outside the frame lock
    zkDestroyImage(copy);
    m_values.push_back(clarity);
    if (m_values.size() > kKeptValues)
        m_values.pop_front();
    setToolTip(QStringLiteral("清晰度: %1").arg(clarity, 0, 'f', 1));
    update();
}

void CClarityCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_values.size() < 2)
        return;
    const auto [low, high] = std::minmax_element(m_values.begin(), m_values.end());
    const double span = *high - *low > 1e-9 ? *high - *low : 1.0;
    QPainterPath curve;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        const double x = width() * double(i) / double(kKeptValues - 1);
        const double y = height() - 2 - (height() - 4) * (m_values[i] - *low) / span;
        i == 0 ? curve.moveTo(x, y) : curve.lineTo(x, y);
    }
    painter.setPen(QPen(Qt::green, 1));
    painter.drawPath(curve);
}
