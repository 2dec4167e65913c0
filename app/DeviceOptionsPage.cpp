// The device tab's page: the run's external-control page behind the options-page interface.
#include "DeviceOptionsPage.h"

#include "CPageDevComm.h"
#include "OptionsPage.h"

#include <QVBoxLayout>

namespace {

class DeviceOptionsPage : public QWidget, public OptionsPage {
public:
    explicit DeviceOptionsPage(QWidget* parent) : QWidget(parent), m_page(new CPageDevComm(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_page);
    }
    std::optional<OptionsFieldError> CheckFields() const override
    {
        QString error;
        if (m_page->CheckNumbers(&error))
            return std::nullopt;
        return OptionsFieldError{QString(), error};  // the page names the field in its text
    }
    void SaveOptions() override { m_page->SaveOptions(); }
    void RestoreDefaults() override { m_page->RestoreDefaults(); }

private:
    CPageDevComm* m_page;
};

}  // namespace

QWidget* CreateDeviceOptionsPage(QWidget* parent) { return new DeviceOptionsPage(parent); }
