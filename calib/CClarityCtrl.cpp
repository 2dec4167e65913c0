// The clarity curve of a sight: drawn over the sight's view while the view's switch shows it.
#include "CClarityCtrl.h"

#include "CCameraView.h"
#include "ClarityMeasure.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int kTickMs = 100;  // at most ten measures a second
// At 100 ms per tick, 100 values cover about the last ten seconds.
constexpr std::size_t kKeptValues = 100;
constexpr int kWidth = 160;
constexpr int kHeight = 60;
}  // namespace

CClarityCtrl::CClarityCtrl(CCameraView* view, QWidget* parent) : QWidget(parent), m_view(view), m_timer(new QTimer(this))
{
    setFixedSize(kWidth, kHeight);
    // Starts hidden; FollowView shows it once the view's switch is on.
    setVisible(false);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &CClarityCtrl::OnTick);
}

void CClarityCtrl::Start()
{
    m_values.clear();
    m_started = true;
    m_timer->start();
    update();
}

void CClarityCtrl::Stop()
{
    m_started = false;
    m_timer->stop();
}

void CClarityCtrl::FollowView()
{
    const bool shown = m_view && m_view->IsClarityCtrlVisible();
    // isHidden() equal to shown means the wanted state differs from the current one, so setVisible
    // and raise run only on a change, not on every tick.
    if (shown == isHidden()) {
        setVisible(shown);
        if (shown)
            raise();  // over the canvas
    }
}

void CClarityCtrl::OnTick()
{
    FollowView();
    // hidden, nothing reads the value: no measuring
    if (!m_started || !m_view || !m_view->IsClarityCtrlVisible() || !m_view->IsFrameFeeded())
        return;
    // The lock is held only for the clone, so the slower measurement does not block frame updates.
    m_view->LockFrame(0);
    ZkImage copy = zkCloneImage(m_view->GetCurFrame());
    m_view->UnlockFrame(0);
    const double clarity = ClarityOf(copy);  // measured outside the frame lock
    zkDestroyImage(copy);
    m_values.push_back(clarity);
    // Keeps at most 100 values by dropping the oldest.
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
    // A flat curve would divide by zero, so its span is taken as 1 and the line is drawn at the
    // bottom.
    const double span = *high - *low > 1e-9 ? *high - *low : 1.0;
    QPainterPath curve;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        // x is scaled by kKeptValues - 1, not by the count, so the curve grows from the left: 50
        // values end near mid-width, and only 100 values reach the right edge.
        const double x = width() * double(i) / double(kKeptValues - 1);
        // The lowest value maps to height - 2 and the highest to 2, leaving a 2 px margin.
        const double y = height() - 2 - (height() - 4) * (m_values[i] - *low) / span;
        i == 0 ? curve.moveTo(x, y) : curve.lineTo(x, y);
    }
    painter.setPen(QPen(Qt::green, 1));
    painter.drawPath(curve);
}
