// The rename dialog of sights and elements.
#include "CDlgRename.h"

#include "AppGlobals.h"
#include "CChildFrame.h"
#include "CSightView.h"
#include "CUCObj.h"
#include "MessageBoxSeam.h"
#include "SightNames.h"
#include "SightRegistry.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int kMaxNameLength = 24;
}

CDlgRename::CDlgRename(CSightView* view, int renameType, const QString& name, QWidget* parent)
    : QDialog(parent), m_view(view), m_renameType(renameType), m_name(name)
{
    setWindowTitle(QString::fromUtf8("重命名"));
    m_edit = new QLineEdit(name, this);
    m_edit->setObjectName(QStringLiteral("name"));
    auto* rule = new QLabel(QString::fromUtf8("名称只能以字母开头，后面接数字，字母或下划线。大小写不限制"), this);
    rule->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgRename::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(rule);
    layout->addWidget(buttons);
}

CDlgRename::~CDlgRename() = default;

bool CDlgRename::IsNameUsed(const QString& name) const
{
    const std::string wanted = name.toStdString();
    if (m_renameType == 0) {
        for (const SightElementList* list : {&m_view->GetMeasureList(), &m_view->GetToolList(), &m_view->GetMarkList(),
                                             &m_view->GetSpareList()})
            for (const auto& element : *list)
                if (element->GetName() == wanted)
                    return true;
        return false;
    }
    SightRegistry* sights = Sights();
    for (int i = 0; sights && i < sights->GetSightCount(); ++i)
        if (sights->GetSight(i)->GetSightName() == name)
            return true;
    return false;
}

void CDlgRename::OnOK()
{
    QString name = m_edit->text().trimmed();
    if (name.isEmpty())
        return;
    name = name.toLower();
    if (!IsValidIdentifier(name)) {
        ShowMessage(QStringLiteral("名称含不规范字符"), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    name = name.left(kMaxNameLength);
    if (IsNameUsed(name)) {
        ShowMessage(QStringLiteral("名称发生冲突"), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    m_edit->setText(name);
    m_name = name;
    accept();
}
