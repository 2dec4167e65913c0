// The program's text label: one text in its own font and colours, word-wrapped or one aligned line.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

/// Thread: GUI.
class CLabelUrl : public QWidget {
    Q_OBJECT
public:
    explicit CLabelUrl(QWidget* parent = nullptr);

    /// Stores text and link; with a maximum length above 0 the text keeps that many characters.
    void SetLabel(const QString& text, const QString& link, bool redraw);
    void SetTextColor(const QColor& colour);
    /// The background colour; painted only while the label has its own background (style 0x200).
    void SetBackColor(const QColor& colour);
    /// size is the character height in pixels; alignment 0 wraps words, otherwise one line placed by
    /// bits 4 right / 2 centre and 0x10 middle / 0x20 bottom; style bits 1 bold, 2 italic,
    /// 4 underline, 8 strike-out, 0x200 own background colour.
    void SetTextFont(const QString& face, int size, int alignment, int style);
    void SetTransparent(bool transparent);
    void SetMaxLength(int maxLength) { m_maxLength = maxLength; }

    QString Text() const { return m_text; }
    QString Link() const { return m_link; }
    QColor TextColor() const { return m_textColour; }
    QColor BackColor() const { return m_backColour; }
    /// The colour the background is painted in: the background colour or the button face.
    QColor FillColor() const;
    const QFont& TextFont() const { return m_font; }
    int Alignment() const { return m_alignment; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maxLength = -1;
    bool m_transparent = true;
    bool m_ownBackground = true;
    QString m_link;
    QString m_text;
    int m_alignment = 2;
    QFont m_font;
    QColor m_textColour = Qt::black;
    QColor m_backColour = QColor(200, 0, 123);
};
