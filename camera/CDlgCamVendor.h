// The vendor dialog "实体相机厂商": which physical camera modules profile.cam lists.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

/// Modal; `m_modules` holds the ticked modules in list order after it was accepted. Thread: GUI.
class CDlgCamVendor : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCamVendor(QWidget* parent = nullptr);
    ~CDlgCamVendor() override;

    QStringList m_modules;
    QListWidget* List() const { return m_list; }
    void OnOK();

private:
    QListWidget* m_list = nullptr;
};
