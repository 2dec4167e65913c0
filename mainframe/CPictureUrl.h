// A picture control: one picture scaled to fit when set, stretched over the control when painted.
#pragma once

#include "ZkImage.h"

#include <QWidget>

/// Owns its scaled copy of the picture. The client rectangle is drawn with the current pen and
/// brush first, also while no picture is set. Thread: GUI.
class CPictureUrl : public QWidget {
    Q_OBJECT
public:
    explicit CPictureUrl(QWidget* parent = nullptr);
    ~CPictureUrl() override;

    /// A copy of `image` scaled to fit the control keeping its proportions; null keeps the old one.
    /// The caller keeps `image`.
    void SetPicture(ZkImage image);
    ZkImage Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZkImage m_picture = nullptr;
};
