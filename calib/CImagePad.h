// A picture pad: a small selectable picture of a print layout.
#pragma once

#include "ZkImage.h"

#include <QImage>
#include <QWidget>

/// Shows a picture scaled to fit; a left release selects it (a selected pad has a green frame).
/// `Selected` is emitted on every change of the selected state; a double click on a pad with a
/// picture emits `Open` with its file name. Thread: GUI.
class CImagePad : public QWidget {
    Q_OBJECT
public:
    explicit CImagePad(QWidget* parent = nullptr);

    /// Loads folder/name; a file that cannot be loaded leaves the pad empty and unselectable.
    void LoadImage(const QString& folder, const QString& name);
    /// Shows a scaled copy of `image` (the caller keeps it) under `name`; null changes nothing.
    void SetImage(ZkImage image, const QString& name);
    /// Empty, unnamed, not selected and not loaded; emits nothing.
    void Clear();
    void Select();
    void Deselect();
    bool IsSelected() const { return m_selected; }
    bool IsLoaded() const { return m_loaded; }
    QString GetFileName() const { return m_name; }

signals:
    void Selected(CImagePad* pad, bool selected);
    void Open(CImagePad* pad, const QString& fileName);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Show(const QImage& picture, const QString& name);

    QImage m_picture;
    QString m_name;
    bool m_selected = false;
    bool m_loaded = false;
};
