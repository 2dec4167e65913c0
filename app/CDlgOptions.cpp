// The Options dialog's tabs and its three buttons.
#include "CDlgOptions.h"

#include "CPageColorOpts.h"
#include "CPageFieldnameOpts.h"
#include "CPageGenericOpts.h"
#include "CPageSightOpts.h"
#include "DeviceOptionsPage.h"
#include "MessageBoxSeam.h"
#include "PrivateProfile.h"
#include "Settings.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CDlgOptions::CDlgOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgOptions"));
    setWindowTitle(QStringLiteral("选项"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tab1089"));
    layout->addWidget(m_tabs);

    // The sight page pointer is kept separately so that SightValues can read its values after the
    // dialog has closed.
    m_sightPage = new CPageSightOpts(m_tabs);
    QWidget* device = CreateDeviceOptionsPage(m_tabs);
    // The order of this list fixes both the tab order and the m_pages order. OnOK and
    // OnRestoreDefaults depend on tab i being m_pages[i].
    const std::pair<QWidget*, const char*> pages[] = {
        {new CPageGenericOpts(m_tabs), "常规"}, {new CPageColorOpts(m_tabs), "外观"},
        {new CPageFieldnameOpts(m_tabs), "检测变量"}, {device, "外部控制"}, {m_sightPage, "视场相关"},
    };
    for (const auto& [page, caption] : pages) {
        m_tabs->addTab(page, QString::fromUtf8(caption));
        // Every page must also be an OptionsPage, and the assert checks this in debug builds.
        auto* options = dynamic_cast<OptionsPage*>(page);
        Q_ASSERT(options);
        m_pages.push_back(options);
    }

    auto* buttons = new QHBoxLayout;
    auto* restore = new QPushButton(QStringLiteral("默认"), this);
    restore->setObjectName(QStringLiteral("button1004"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("button1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("button2"));
    buttons->addWidget(restore);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CDlgOptions::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(restore, &QPushButton::clicked, this, &CDlgOptions::OnRestoreDefaults);
    resize(720, 620);
}

CDlgOptions::~CDlgOptions() = default;

SightOptionValues CDlgOptions::SightValues() const { return m_sightPage->ForSights(); }

void CDlgOptions::OnOK()
{
    // every field of every page first, so a bad one on a later tab loses nothing and writes nothing
    for (size_t i = 0; i < m_pages.size(); ++i) {
        // The first page that reports an error stops the check. Its tab is brought forward, the
        // message is shown, and focus moves to the named field.
        const std::optional<OptionsFieldError> error = m_pages[i]->CheckFields();
        if (!error)
            continue;
        QWidget* page = m_tabs->widget(static_cast<int>(i));
        m_tabs->setCurrentWidget(page);
        ShowMessage(error->message, MsgButtons::Ok, MsgIcon::Warning);
        // An empty field name, or a name with no matching child on the page, leaves the focus
        // where it is.
        if (QWidget* field = error->field.isEmpty() ? nullptr : page->findChild<QWidget*>(error->field))
            field->setFocus();
        return;
    }
    {
        // one replacement of plorin.ini for the whole OK, not one per key
        PrivateProfileBatch batch(QFile::encodeName(ProfilePath()).toStdString());
        // Pages save in tab order into the batch, and the file changes only on Commit, once every
        // page has saved.
        for (OptionsPage* page : m_pages)
            page->SaveOptions();
        // A failed commit is only logged, and the dialog still closes with accept.
        if (!batch.Commit())
            qWarning("Options: plorin.ini could not be written");
    }
    accept();
}

void CDlgOptions::OnRestoreDefaults()
{
    // Defaults reset only the page of the visible tab. When there are no tabs, currentIndex is -1
    // and nothing is reset.
    const int tab = m_tabs->currentIndex();
    if (tab >= 0 && tab < static_cast<int>(m_pages.size()))
        m_pages[static_cast<size_t>(tab)]->RestoreDefaults();
}
