// A swatch that shows one colour and reports clicks on it.
#pragma once

#include <QWidget>

/// Paints its client area in its colour (outline in the text colour). A left-button release and a
/// double click each report through Clicked, so a double-click gesture reports three times: the
/// first release, the double click and its release. Thread: GUI.
class CColorPad : public QWidget {
    Q_OBJECT
public:
    explicit CColorPad(QWidget* parent = nullptr);

    void SetColor(unsigned char red, unsigned char green, unsigned char blue);
    /// Red in the low byte, then green, then blue; white at first.
    unsigned Color() const { return m_color; }

signals:
    /// The pad and its colour. A signal, not a message to the parent: the parent's message number
    /// means something else to the main window.
    void Clicked(CColorPad* pad, unsigned color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    unsigned m_color = 0xFFFFFF;
};
