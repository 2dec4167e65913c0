// Tab 3 of the Options dialog, "外部控制": the device page.
#pragma once

class QWidget;

/// The device page as a child of `parent`; the widget also implements OptionsPage.
QWidget* CreateDeviceOptionsPage(QWidget* parent);
