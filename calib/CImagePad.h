// A picture pad: a small selectable picture of a print layout.
#pragma once

#include <QImage>
#include <QWidget>

/// Shows a picture scaled to fit; a left release selects it (a selected pad has a green frame).
/// `Selected` is emitted on every change of the selected state. Thread: GUI.
class CImagePad : public QWidget {
    Q_OBJECT
public:
    explicit CImagePad(QWidget* parent = nullptr);

    /// Loads folder/name; a file that cannot be loaded leaves the pad empty and unselectable.
    void LoadImage(const QString& folder, const QString& name);
    void Select();
    void Deselect();
    bool IsSelected() const { return m_selected; }
    bool IsLoaded() const { return m_loaded; }
    QString GetFileName() const { return m_name; }

signals:
    void Selected(CImagePad* pad, bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    QString m_name;
    bool m_selected = false;
    bool m_loaded = false;
};
