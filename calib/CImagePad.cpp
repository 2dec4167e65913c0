// A picture pad: a small selectable picture of a print layout.
#include "CImagePad.h"

#include "ZkImageQt.h"

#include <QMouseEvent>
#include <QPainter>

CImagePad::CImagePad(QWidget* parent) : QWidget(parent) { setMinimumSize(96, 126); }

// The old picture and loaded flag are dropped first, so a failed load leaves the pad empty. The
// name and the selected state are left as they were.
void CImagePad::LoadImage(const QString& folder, const QString& name)
{
    m_picture = QImage();
    m_loaded = false;
    const QImage loaded(folder + QLatin1Char('/') + name);
    if (!loaded.isNull())
        Show(loaded, name);
    update();
}

void CImagePad::SetImage(ZkImage image, const QString& name)
{
    if (!image)
        return;
    Show(zkiAsQImage(image), name);
    m_picture = m_picture.copy();  // scaling to the same size keeps the caller's pixels
}

void CImagePad::Show(const QImage& picture, const QString& name)
{
    // The picture is fitted inside a 4-pixel border on every side with its aspect ratio kept. For
    // example, a 96x126 pad allows at most 88x118. It is scaled at the current size, and a later
    // resize does not rescale it.
    m_picture = picture.scaled(size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_name = name;
    m_loaded = true;
    update();
}

void CImagePad::Clear()
{
    m_picture = QImage();
    m_name.clear();
    m_selected = false;
    m_loaded = false;
    update();
}

void CImagePad::Select()
{
    // Only a pad with a picture can become selected. Because already selected pads return here,
    // repeated clicks emit Selected only once.
    if (m_selected || !m_loaded)
        return;
    m_selected = true;
    emit Selected(this, true);
    update();
}

void CImagePad::Deselect()
{
    if (!m_selected)
        return;
    m_selected = false;
    emit Selected(this, false);
    update();
}

void CImagePad::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_picture.isNull())
        painter.drawImage((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2, m_picture);
    if (m_selected) {
        painter.setPen(QPen(QColor(155, 255, 0), 3));
        // The frame is inset by 2 pixels so the 3-pixel pen stays inside the outer black border.
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

void CImagePad::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_loaded)
        Select();
    QWidget::mouseReleaseEvent(event);
}

void CImagePad::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_loaded)
        emit Open(this, m_name);
    QWidget::mouseDoubleClickEvent(event);
}
