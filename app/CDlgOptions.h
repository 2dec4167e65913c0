// The Options dialog ("选项"): five tabs over the settings file and the inspection variables.
#pragma once

#include "SightOptions.h"

#include <QDialog>

#include <vector>

class CPageSightOpts;
class OptionsPage;
class QTabWidget;

/// Modal. OK checks every page's number fields first: on a bad one it shows the prompt, selects
/// that tab, focuses the field and stays open with nothing written; otherwise every page saves in
/// tab order and the dialog closes Accepted. "默认" restores the current tab only. Thread: GUI.
class CDlgOptions : public QDialog {
    Q_OBJECT
public:
    explicit CDlgOptions(QWidget* parent = nullptr);
    ~CDlgOptions() override;

    QTabWidget* Tabs() const { return m_tabs; }
    /// What the open sights take over after OK.
    SightOptionValues SightValues() const;

    void OnOK();
    void OnRestoreDefaults();

private:
    QTabWidget* m_tabs = nullptr;
    std::vector<OptionsPage*> m_pages;  // tab order; the widgets belong to the tabs
    CPageSightOpts* m_sightPage = nullptr;
};
