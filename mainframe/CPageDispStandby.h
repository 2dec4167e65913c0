// The report pane's standby page: one picture over the whole page.
#pragma once

#include <QWidget>

class CPictureUrl;

/// Loads resource/standby.jpg of the program folder once; without it the page stays blank.
/// Thread: GUI.
class CPageDispStandby : public QWidget {
    Q_OBJECT
public:
    explicit CPageDispStandby(QWidget* parent = nullptr);
    CPictureUrl* Picture() const { return m_picture; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowStandbyPicture();
    CPictureUrl* m_picture = nullptr;
    bool m_loaded = false;
};
