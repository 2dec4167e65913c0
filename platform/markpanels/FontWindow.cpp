// The font window: a font box, a size, two colour buttons, two alignment lists and four style boxes.
#include "FontWindow.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <vector>

namespace {

// The stored value keeps red in the low byte: 0x0000FF becomes (255, 0, 0) and 0xFF0000 becomes
// blue. FromColor packs the same way in reverse.
QColor ToColor(unsigned value) { return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)); }
unsigned FromColor(const QColor& c) { return unsigned(c.red()) | unsigned(c.green()) << 8 | unsigned(c.blue()) << 16; }

// A button that shows and picks one colour.
QPushButton* ColourButton(QWidget* parent, unsigned* value)
{
    // The button writes the picked colour straight into *value, which points into the window's
    // working copy, and repaints its background to show it.
    auto* button = new QPushButton(parent);
    auto paint = [button, value] {
        button->setStyleSheet(QStringLiteral("background-color: %1").arg(ToColor(*value).name()));
    };
    paint();
    QObject::connect(button, &QPushButton::clicked, button, [button, value, paint] {
        const QColor chosen = QColorDialog::getColor(ToColor(*value), button);
        // A cancelled colour dialog gives an invalid colour and leaves the value as it was.
        if (chosen.isValid()) {
            *value = FromColor(chosen);
            paint();
        }
    });
    return button;
}

QComboBox* ChoiceBox(QWidget* parent, const QStringList& texts, const std::vector<int>& values, int current)
{
    auto* box = new QComboBox(parent);
    for (size_t i = 0; i < values.size(); ++i)
        box->addItem(texts[int(i)], values[i]);
    // findData gives -1 for a value not in the list, so an unknown stored value shows the first
    // entry. For example, alignHori 300 shows the first entry, and OK then stores 256.
    box->setCurrentIndex(std::max(0, box->findData(current)));
    return box;
}

}  // namespace

int ktrShowFontWin(KtrFontRecord* record, QWidget* parent)
{
    if (!record)
        return 0;
    // All edits go to this copy. The record is written only after OK, so Cancel leaves it
    // untouched.
    KtrFontRecord edited = *record;
    // The widgets are parented to this stack dialog and are destroyed with it when the function
    // returns.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ktrFontWin"));
    dialog.setWindowTitle(QStringLiteral("字体"));
    auto* form = new QFormLayout(&dialog);
    auto* font = new QFontComboBox(&dialog);
    font->setCurrentFont(QFont(QString::fromStdString(edited.fontName)));
    auto* size = new QSpinBox(&dialog);
    // The spin box keeps sizes within 1 to 500, so a stored size outside that range is shown
    // clamped.
    size->setRange(1, 500);
    size->setValue(edited.fontSize);
    form->addRow(QStringLiteral("字体"), font);
    form->addRow(QStringLiteral("大小"), size);
    form->addRow(QStringLiteral("文字颜色"), ColourButton(&dialog, &edited.textColor));
    form->addRow(QStringLiteral("背景颜色"), ColourButton(&dialog, &edited.backColor));
    auto* hori = ChoiceBox(&dialog, {QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")}, {256, 512, 1024},
                           edited.alignHori);
    auto* vert = ChoiceBox(&dialog, {QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下")}, {1, 2, 4},
                           edited.alignVert);
    form->addRow(QStringLiteral("水平对齐"), hori);
    form->addRow(QStringLiteral("垂直对齐"), vert);
    // Each bit value gets one check box and is tested against the record's style field.
    const std::pair<int, const char*> styles[] = {{1, "粗体"}, {2, "斜体"}, {4, "下划线"}, {8, "删除线"}, {512, "绘制背景"}};
    std::vector<std::pair<int, QCheckBox*>> boxes;
    for (const auto& [bit, text] : styles) {
        auto* box = new QCheckBox(QString::fromUtf8(text), &dialog);
        box->setChecked((edited.style & bit) != 0);
        form->addRow(QString(), box);
        boxes.emplace_back(bit, box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    edited.fontName = font->currentFont().family().toStdString();
    edited.fontSize = size->value();
    edited.alignHori = hori->currentData().toInt();
    edited.alignVert = vert->currentData().toInt();
    // Bits outside the five shown are kept. For example, style 4097 with the first box unchecked
    // and the second checked becomes 4098.
    int style = edited.style & ~(1 | 2 | 4 | 8 | 512);
    for (const auto& [bit, box] : boxes)
        if (box->isChecked())
            style |= bit;
    edited.style = style;
    *record = edited;
    return 1;
}
