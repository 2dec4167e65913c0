// The page preview of the print dialog: the picture placed on a page of the paper's proportions.
#pragma once

#include <QImage>
#include <QWidget>

/// Thread: GUI.
class CPrintPreview : public QWidget {
    Q_OBJECT
public:
    explicit CPrintPreview(QWidget* parent = nullptr);
    /// Fits the paper's proportions (width x length, any unit) into the control; zeros keep the page.
    void SetPaperSize(int width, int length);
    /// The picture in each cell of `layout` with margins of `marginMm` screen millimetres.
    void DrawLayout(const QImage& picture, int layout, int marginMm);
    QSize PageSize() const { return m_page; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize m_paper{210, 297};
    QSize m_page;
    QImage m_picture;
    int m_layout = 1;
    int m_margin = 5;
};
