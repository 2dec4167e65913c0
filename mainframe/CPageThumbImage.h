// The output pane's page of grabbed images.
#pragma once

#include <QWidget>

/// Thread: GUI.
class CPageThumbImage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
