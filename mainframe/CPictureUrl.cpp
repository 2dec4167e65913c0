// The picture control.
#include "CPictureUrl.h"

#include "ZkImageOps.h"

#include <QImage>
#include <QPainter>

CPictureUrl::CPictureUrl(QWidget* parent) : QWidget(parent) {}

CPictureUrl::~CPictureUrl() { zkDestroyImage(m_picture); }

// The scale factor s is the larger of iw/rw and ih/rh, so the copy fits both sides. Example:
// 800x600 into a 400x400 control gives s = 2, and 600/2 = 300 fits, so the copy is 400x300.
void CPictureUrl::SetPicture(ZkImage image)
{
    if (!image)
        return;
    const int iw = zkiGetWidth(image), ih = zkiGetHeight(image);
    // Both sizes are clamped to at least 1, so a control that is not yet laid out never divides by
    // zero.
    const int rw = std::max(1, width()), rh = std::max(1, height());
    double s = double(iw) / rw;
    if (ih / s > rh)
        s = double(ih) / rh;
    ZkImage scaled = zkCreateImage(zkiGetImageType(image), std::max(1, int(iw / s)), std::max(1, int(ih / s)));
    if (!scaled || !zkScaleEx(image, scaled, 2)) {
        zkDestroyImage(scaled);
        return;  // no memory: the old picture stays
    }
    zkDestroyImage(m_picture);
    m_picture = scaled;
    update();
}

// The frame is always drawn. Only an RGBA picture is then wrapped, with no copy, as a 32-bit RGB
// QImage and stretched over the whole rectangle.
void CPictureUrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_picture || !zkiCast(m_picture, RIT_RGBA))
        return;
    const QImage picture(zkiGetData(m_picture), zkiGetWidth(m_picture), zkiGetHeight(m_picture),
                         zkiGetWidthStep(m_picture), QImage::Format_RGB32);
    painter.drawImage(rect(), picture);
}
