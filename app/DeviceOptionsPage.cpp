// The device tab's page: an empty page until the device settings page is part of the program.
#include "DeviceOptionsPage.h"

#include "OptionsPage.h"

#include <QWidget>

namespace {

class EmptyOptionsPage : public QWidget, public OptionsPage {
public:
    explicit EmptyOptionsPage(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("CPageDevComm")); }
    std::optional<OptionsFieldError> CheckFields() const override { return std::nullopt; }
    void SaveOptions() override {}
    void RestoreDefaults() override {}
};

}  // namespace

QWidget* CreateDeviceOptionsPage(QWidget* parent) { return new EmptyOptionsPage(parent); }
