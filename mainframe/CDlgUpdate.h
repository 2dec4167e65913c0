// The new-version notice: the version, its feature lines and the way to the download.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

/// "温馨提醒", from [UPDATE] of plorin.ini; no part of the program opens it yet. "立即升级" opens
/// download_url (http or https only) and closes Accepted; "以后再说" closes Rejected. The texts are
/// shown as plain text. Thread: GUI.
class CDlgUpdate : public QDialog {
    Q_OBJECT
public:
    explicit CDlgUpdate(QWidget* parent = nullptr);
    ~CDlgUpdate() override;

    /// "发现QUELMARK(又名Velto)新版本。版本号为%s", empty without new_version.
    QString VersionLine() const;
    /// "新版本特色: \r\n" and "    %d: %s;\r\n" for each non-empty f1..f10, numbered from 1.
    QString FeatureText() const { return m_featureText; }
    void OnUpgradeNow();

private:
    QLabel* m_version = nullptr;
    QPlainTextEdit* m_features = nullptr;
    QString m_featureText;
};
