// The output pane's page of inspection images.
#pragma once

#include <QWidget>

/// Thread: GUI.
class CPageInspectImagelist : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
