// The new-version notice's texts and its upgrade button.
#include "CDlgUpdate.h"

#include "ProfileKeys.h"
#include "ProgramLauncher.h"
#include "Settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace ProfileKeys;

// The constructor builds the widgets first and then reads the texts from the profile, so both
// texts are fixed when the dialog is created; nothing reloads them later.
CDlgUpdate::CDlgUpdate(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("CDlgUpdate"));
    setWindowTitle(QStringLiteral("温馨提醒"));
    auto* layout = new QVBoxLayout(this);
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("static1053"));
    m_version->setTextFormat(Qt::PlainText);
    m_features = new QPlainTextEdit(this);
    m_features->setObjectName(QStringLiteral("edit1052"));
    m_features->setReadOnly(true);
    auto* buttons = new QHBoxLayout;
    auto* now = new QPushButton(QStringLiteral("立即升级"), this);
    now->setObjectName(QStringLiteral("button1"));
    now->setDefault(true);
    auto* later = new QPushButton(QStringLiteral("以后再说"), this);
    later->setObjectName(QStringLiteral("button2"));
    buttons->addStretch();
    buttons->addWidget(now);
    buttons->addWidget(later);
    layout->addWidget(m_version);
    layout->addWidget(m_features);
    layout->addLayout(buttons);
    connect(now, &QPushButton::clicked, this, &CDlgUpdate::OnUpgradeNow);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);

    const QString version = ReadProfileText(kNewVersion);
    // Without a version value the label keeps no text, so VersionLine then returns an empty
    // string.
    if (!version.isEmpty())
        m_version->setText(QStringLiteral("发现QUELMARK(又名Velto)新版本。版本号为%1").arg(version));
    m_featureText = QStringLiteral("新版本特色: \r\n");
    // Only non-empty lines are counted, so the numbering has no gaps: with f1 and f3 set and f2
    // blank they are shown as 1 and 2.
    int number = 0;
    for (int n = 1; n <= 10; ++n) {
        // Each value is trimmed, so one made only of spaces counts as empty and is skipped.
        const QString line = ProfileReadText(QString::fromLatin1(kUpdate), QStringLiteral("f%1").arg(n), QString(),
                                             kReleaseNoteLine.bufferSize).trimmed();
        if (!line.isEmpty())
            m_featureText += QStringLiteral("    %1: %2;\r\n").arg(++number).arg(line);
    }
    // The view gets a copy with "\n" line ends, while m_featureText keeps its "\r\n" ends for
    // FeatureText.
    m_features->setPlainText(QString(m_featureText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    resize(480, 320);
}

CDlgUpdate::~CDlgUpdate() = default;

QString CDlgUpdate::VersionLine() const { return m_version->text(); }

void CDlgUpdate::OnUpgradeNow()
{
    const QString address = ReadProfileText(kDownloadUrl);
    // StrictMode makes QUrl reject an address with invalid characters instead of correcting it, so
    // isValid fails and nothing is opened.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        CurrentProgramLauncher().OpenUrl(address);
    else
        qDebug("not opened: download_url %s is no web address", qPrintable(address));
    // The dialog closes Accepted whether the address was opened or not.
    accept();
}
