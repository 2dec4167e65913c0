// The colour swatch's painting and its click reports.
#include "CColorPad.h"

#include <QMouseEvent>
#include <QPainter>

CColorPad::CColorPad(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("CColorPad")); }

void CColorPad::SetColor(unsigned char red, unsigned char green, unsigned char blue)
{
    // Red sits in the low byte and blue in the high byte. For example, (255, 0, 128) gives
    // 0x8000FF.
    m_color = unsigned(red) | unsigned(green) << 8 | unsigned(blue) << 16;
    update();
}

void CColorPad::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(QColor(int(m_color & 0xFF), int((m_color >> 8) & 0xFF), int((m_color >> 16) & 0xFF)));
    // Shrinking the rect by one pixel keeps the outline's right and bottom edges inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CColorPad::mouseReleaseEvent(QMouseEvent* event)
{
    // Reports the click before the base class handles the event.
    if (event->button() == Qt::LeftButton)
        emit Clicked(this, m_color);
    QWidget::mouseReleaseEvent(event);
}

void CColorPad::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit Clicked(this, m_color);
    QWidget::mouseDoubleClickEvent(event);
}
