// Painting and settings of the text label.
#include "CLabelUrl.h"

#include "LabelLayout.h"

#include <QFontMetrics>
#include <QPainter>

CLabelUrl::CLabelUrl(QWidget* parent) : QWidget(parent)
{
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPixelSize(16);
    m_font.setWeight(QFont::Normal);
    m_font.setStyleHint(QFont::SansSerif);
}

void CLabelUrl::SetLabel(const QString& text, const QString& link, bool redraw)
{
    // The cut happens when the text is stored; a later SetMaxLength leaves the present text as it
    // is.
    m_text = m_maxLength > 0 ? text.left(m_maxLength) : text;
    m_link = link;
    if (redraw)
        update();
}

void CLabelUrl::SetTextColor(const QColor& colour)
{
    m_textColour = colour;
    // repaint paints at once, where SetLabel only queues an update.
    repaint();
}

void CLabelUrl::SetBackColor(const QColor& colour)
{
    m_backColour = colour;
    repaint();
}

QColor CLabelUrl::FillColor() const
{
    // Without the own-background style bit the palette's button colour is painted, and the stored
    // background colour only waits.
    return m_ownBackground ? m_backColour : palette().color(QPalette::Button);
}

void CLabelUrl::SetTextFont(const QString& face, int size, int alignment, int style)
{
    m_alignment = alignment;
    m_font = QFont(face);
    m_font.setStyleHint(QFont::SansSerif);
    m_font.setPixelSize(std::max(1, size));
    // Each style bit is read on its own: 0x205 gives bold, underline and the own background.
    m_font.setWeight((style & 1) ? QFont::Bold : QFont::Normal);
    m_font.setItalic(style & 2);
    m_font.setUnderline(style & 4);
    m_font.setStrikeOut(style & 8);
    m_ownBackground = (style & 0x200) != 0;
    // The colour stays the same; the call repaints with the new font and background rule.
    SetBackColor(m_backColour);
}

void CLabelUrl::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    repaint();
}

void CLabelUrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box = rect();
    painter.setPen(Qt::black);  // the one-pixel frame is painted in every case
    painter.setBrush(FillColor());
    // The rectangle is shrunk by one pixel so the frame's right and bottom lines fall inside the
    // widget.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setFont(m_font);
    painter.setPen(m_textColour);
    // In opaque mode the glyph cells are filled with the fill colour again; in transparent mode
    // the fill drawn above shows through.
    painter.setBackgroundMode(m_transparent ? Qt::TransparentMode : Qt::OpaqueMode);
    painter.setBackground(FillColor());
    if (m_alignment == 0) {
        painter.drawText(box, Qt::TextWordWrap, m_text);
        return;
    }
    const QFontMetrics metrics(m_font);
    // whole characters only, so a Chinese character is never cut in half
    const int n = FitTextLength(static_cast<int>(m_text.size()), box.width(),
                                [&](int k) { return metrics.horizontalAdvance(m_text.left(k)); });
    // When no character fits, only the frame and fill are drawn.
    if (n <= 0)
        return;
    const QString shown = m_text.left(n);
    const QSize textSize(metrics.horizontalAdvance(shown), metrics.height());
    // The text's own box is placed inside the label by the alignment bits, and the text is drawn
    // from that box's top-left corner.
    const QPoint at = AlignTextPosition(m_alignment, box.size(), textSize);
    painter.drawText(QRect(at, textSize), Qt::AlignLeft | Qt::AlignTop, shown);
}
