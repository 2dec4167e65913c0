// The generic tool options dialog: a form built from the tool's settings rows.
#include "CDlgToolOptions.h"

#include "CUCObj.h"
#include "FileDialogSeam.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {

int ToInt(double value)
{
    if (!(value > INT_MIN))
        return INT_MIN;
    if (!(value < INT_MAX))
        return INT_MAX;
    return static_cast<int>(std::lround(value));
}

void SetButtonColor(QPushButton* button, unsigned rgb)
{
    button->setProperty("rgb", rgb);
    button->setStyleSheet(QStringLiteral("background-color: #%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')));
}

QWidget* MakeEditor(const ZkParamInfo& row, QWidget* parent)
{
    switch (row.kind) {
    case ZkParamKind::Int: {
        auto* box = new QSpinBox(parent);
        box->setRange(ToInt(row.minimum), ToInt(row.maximum));
        box->setValue(ToInt(row.value));
        return box;
    }
    case ZkParamKind::Real: {
        auto* box = new QDoubleSpinBox(parent);
        box->setDecimals(3);
        box->setRange(row.minimum, row.maximum);
        box->setValue(row.value);
        return box;
    }
    case ZkParamKind::Flag: {
        auto* box = new QCheckBox(parent);
        box->setChecked(row.value != 0.0);
        return box;
    }
    case ZkParamKind::Choice: {
        auto* box = new QComboBox(parent);
        for (const std::string& choice : row.choices)
            box->addItem(QString::fromStdString(choice));
        box->setCurrentIndex(ToInt(row.value));
        return box;
    }
    case ZkParamKind::Color: {
        auto* button = new QPushButton(parent);
        SetButtonColor(button, static_cast<unsigned>(row.value));
        QObject::connect(button, &QPushButton::clicked, button, [button] {
            const QColor chosen = QColorDialog::getColor(QColor::fromRgb(button->property("rgb").toUInt()), button);
            if (chosen.isValid())
                SetButtonColor(button, chosen.rgb() & 0xFFFFFF);
        });
        return button;
    }
    case ZkParamKind::File: {
        auto* line = new QLineEdit(QString::fromStdString(row.text), parent);
        line->setProperty("file", true);
        auto* browse = new QAction(QStringLiteral("..."), line);
        line->addAction(browse, QLineEdit::TrailingPosition);
        QObject::connect(browse, &QAction::triggered, line, [line] {
            FileDialogRequest request;
            request.caption = QString::fromUtf8("选择图片");
            request.fileName = line->text();
            request.filter = QString::fromUtf8("图像文件(*.bmp *.jpg *.png *.tif);;所有文件(*.*)");
            const FileDialogAnswer answer = AskFileDialog(request);
            if (answer.Accepted())
                line->setText(answer.path);
        });
        return line;
    }
    case ZkParamKind::Text:
        break;
    }
    return new QLineEdit(QString::fromStdString(row.text), parent);
}

void ReadEditor(const QWidget* editor, ZkParamInfo* row)
{
    if (const auto* spin = qobject_cast<const QSpinBox*>(editor))
        row->value = spin->value();
    else if (const auto* real = qobject_cast<const QDoubleSpinBox*>(editor))
        row->value = real->value();
    else if (const auto* check = qobject_cast<const QCheckBox*>(editor))
        row->value = check->isChecked() ? 1.0 : 0.0;
    else if (const auto* combo = qobject_cast<const QComboBox*>(editor))
        row->value = combo->currentIndex();
    else if (const auto* button = qobject_cast<const QPushButton*>(editor))
        row->value = button->property("rgb").toUInt();
    else if (const auto* line = qobject_cast<const QLineEdit*>(editor))
        row->text = line->text().toStdString();
}

}  // namespace

CDlgToolOptions::CDlgToolOptions(CUCObj* tool, QWidget* parent) : QDialog(parent), m_tool(tool)
{
    setWindowTitle(QString::fromUtf8("算子参数 - %1").arg(QString::fromStdString(tool ? tool->GetName() : "")));
    auto* form = new QFormLayout;
    for (int i = 0; tool && i < tool->GetParamCount(); ++i) {
        ZkParamInfo row;
        if (!tool->GetParamInfo(i, &row))
            continue;
        QWidget* editor = MakeEditor(row, this);
        editor->setObjectName(QString::fromStdString(row.key));
        form->addRow(QString::fromStdString(row.label), editor);
        m_rows.push_back(std::move(row));
        m_editors.push_back(editor);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgToolOptions::OnAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

CDlgToolOptions::~CDlgToolOptions() = default;

std::vector<ZkParamInfo> CDlgToolOptions::EditedRows() const
{
    std::vector<ZkParamInfo> rows = m_rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        ReadEditor(m_editors[i], &rows[i]);
    return rows;
}

int CDlgToolOptions::ApplyToTool()
{
    if (!m_tool)
        return 0;
    int taken = 0;
    const std::vector<ZkParamInfo> rows = EditedRows();
    for (int i = 0; i < m_tool->GetParamCount(); ++i) {
        ZkParamInfo current;
        if (!m_tool->GetParamInfo(i, &current))
            continue;
        for (const ZkParamInfo& row : rows) {
            if (row.key == current.key && m_tool->SetParamValue(i, row.value, row.text))
                ++taken;
        }
    }
    return taken;
}

void CDlgToolOptions::OnAccept()
{
    ApplyToTool();
    accept();
}

bool ShowToolOptionsDialog(CUCObj* tool, QWidget* parent)
{
    if (!tool)
        return false;
    CDlgToolOptions dialog(tool, parent);
    return dialog.exec() == QDialog::Accepted;
}

int ktrShowIndicaterOptionWin(CUCObj* mark, int /*flags*/)
{
    if (!mark)
        return 0;
    CDlgToolOptions dialog(mark, QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromUtf8("标记参数 - %1").arg(QString::fromStdString(mark->GetName())));
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
