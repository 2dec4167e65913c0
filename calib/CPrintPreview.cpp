// The page preview of the print dialog: the picture placed on a page of the paper's proportions.
#include "CPrintPreview.h"

#include "PrintLayout.h"

#include <QPainter>

CPrintPreview::CPrintPreview(QWidget* parent) : QWidget(parent) { setMinimumSize(200, 200); }

// A zero or negative side keeps the previous paper, but the page is always refitted to the current
// widget size. For example, 210x297 in a 400x300 control gives a page of 212x300.
void CPrintPreview::SetPaperSize(int width, int length)
{
    if (width > 0 && length > 0)
        m_paper = QSize(width, length);
    m_page = m_paper.scaled(size(), Qt::KeepAspectRatio);
    update();
}

// Refits the same paper to the new size.
void CPrintPreview::resizeEvent(QResizeEvent*) { SetPaperSize(m_paper.width(), m_paper.height()); }

void CPrintPreview::DrawLayout(const QImage& picture, int layout, int marginMm)
{
    m_picture = picture;
    m_layout = layout;
    m_margin = marginMm;
    update();
}

void CPrintPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect page(QPoint((width() - m_page.width()) / 2, (height() - m_page.height()) / 2), m_page);
    painter.fillRect(page, Qt::white);
    if (m_picture.isNull())
        return;
    // Margins go from millimetres to pixels through the logical DPI. For example, 5 mm at 96 dpi
    // gives int(18.9) = 18 pixels.
    const int hm = int(m_margin * logicalDpiX() / 25.4), vm = int(m_margin * logicalDpiY() / 25.4);
    // Cells are relative to the page, so the page's offset in the control is added to each.
    for (const PrintCell& c : PreviewLayoutCells(m_layout, page.width(), page.height(), hm, vm))
        painter.drawImage(QRect(page.x() + c.x, page.y() + c.y, c.width, c.height), m_picture);
}
