// "打印图像": printer, paper, copies, orientation and page layout of a sight picture.
#include "CDlgPrint.h"

#include "AppGlobals.h"
#include "CImagePad.h"
#include "CPrintPreview.h"
#include "FileDialogSeam.h"
#include "PrintSystem.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

CDlgPrint::CDlgPrint(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("打印图像"));
    auto* form = new QFormLayout;
    m_printer = new QComboBox(this);
    m_paper = new QComboBox(this);
    m_copiesBox = new QSpinBox(this);
    // This upper limit is replaced for each printer in OnPrinterChanged.
    m_copiesBox->setRange(1, 1000000);
    form->addRow(QStringLiteral("当前打印机"), m_printer);
    form->addRow(QStringLiteral("纸张大小"), m_paper);
    form->addRow(QStringLiteral("打印份数"), m_copiesBox);
    m_portrait = new QRadioButton(QStringLiteral("纵向打印"), this);
    m_landscape = new QRadioButton(QStringLiteral("横向打印"), this);
    m_portrait->setChecked(true);
    // Portrait is checked by default. OnInitDialog switches to the default printer's orientation
    // when a default printer exists.
    form->addRow(m_portrait, m_landscape);
    auto* style = new QGroupBox(QStringLiteral("打印样式"), this);
    auto* pads = new QHBoxLayout(style);
    for (int i = 0; i < 4; ++i) {
        auto* pad = new CImagePad(style);
        pads->addWidget(pad);
        m_pads.push_back(pad);
        // Every pad reports its selection here, and OnImagePadSelected keeps only one pad
        // selected.
        connect(pad, &CImagePad::Selected, this, &CDlgPrint::OnImagePadSelected);
    }
    m_previewBox = new CPrintPreview(this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(style);
    left->addWidget(buttons);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addWidget(m_previewBox, 1);
    resize(760, 420);
    connect(m_printer, &QComboBox::currentIndexChanged, this, &CDlgPrint::OnPrinterChanged);
    connect(m_portrait, &QRadioButton::clicked, this, &CDlgPrint::OnOrientation);
    connect(m_landscape, &QRadioButton::clicked, this, &CDlgPrint::OnOrientation);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgPrint::OnConfirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDlgPrint::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgPrint::OnInitDialog()
{
    // Setup waits for the first show, after the caller has set m_preview and m_documentName,
    // because it ends by drawing the preview.
    if (m_initialised)
        return;
    m_initialised = true;
    PrintSystem& system = CurrentPrintSystem();
    m_printerName = system.DefaultPrinter();
    if (!m_printerName.isEmpty()) {
        // Orientation 2 checks landscape and any other value checks portrait. Without a default
        // printer, m_orientation keeps its previous value.
        m_orientation = system.DefaultOrientation();
        (m_orientation == 2 ? m_landscape : m_portrait)->setChecked(true);
    }
    const QString folder = AppFolder + QStringLiteral("/resource/print");
    const char* names[4] = {"p1.jpg", "p2h.jpg", "p2v.jpg", "p4.jpg"};
    for (int i = 0; i < 4; ++i)
        m_pads[std::size_t(i)]->LoadImage(folder, QString::fromLatin1(names[i]));
    // p1.jpg, the first pad, is the starting layout, and GetLayout gives 1 for it.
    m_layoutFile = QStringLiteral("p1.jpg");
    m_pads[0]->Select();
    // Signals are blocked while filling, so addItems does not run OnPrinterChanged for the first
    // printer. It runs once, explicitly, after the index is set.
    const QSignalBlocker block(m_printer);
    m_printer->addItems(system.Printers());
    const int index = m_printer->findText(m_printerName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // If the default printer is not listed, the first printer is used. With no printers the index
    // is -1, and OnPrinterChanged then returns without filling the papers.
    m_printer->setCurrentIndex(index >= 0 ? index : (m_printer->count() ? 0 : -1));
    OnPrinterChanged();
}

void CDlgPrint::OnPrinterChanged()
{
    // With no printer selected, the copies limit, the paper list and the preview stay as they
    // were.
    if (m_printer->currentIndex() < 0)
        return;
    // a file printer repeats the page for each copy: its limit is far below a device's
    m_copiesBox->setMaximum(CurrentPrintSystem().MaxCopies(m_printer->currentText()));
    m_paper->clear();
    m_paperSizes.clear();
    for (const PrinterPaper& paper : CurrentPrintSystem().Papers(m_printer->currentText())) {
        m_paper->addItem(paper.name);
        // m_paperSizes runs parallel to the paper combo: entry i holds item i's width and length,
        // with the length stored as the QSize height.
        m_paperSizes.emplace_back(paper.width, paper.length);
    }
    if (m_paper->count())
        m_paper->setCurrentIndex(0);
    UpdatePreview();
}

void CDlgPrint::UpdatePreview()
{
    const int index = m_paper->currentIndex();
    if (index >= 0 && std::size_t(index) < m_paperSizes.size()) {
        const QSize paper = m_paperSizes[std::size_t(index)];
        // Landscape swaps the sides for the preview, so a 210 x 297 paper previews as 297 x 210.
        if (m_orientation == 2)
            m_previewBox->SetPaperSize(paper.height(), paper.width());
        else
            m_previewBox->SetPaperSize(paper.width(), paper.height());
    }
    // The layout is redrawn even when no paper is listed, and the preview then keeps its last
    // paper size.
    m_previewBox->DrawLayout(m_preview, GetLayout(), 5);
}

void CDlgPrint::OnImagePadSelected(CImagePad* pad, bool selected)
{
    if (!selected)
        return;
    // The pads behave as a radio group. Only a selection, never a deselection, changes the layout.
    for (CImagePad* other : m_pads)
        if (other != pad)
            other->Deselect();
    m_layoutFile = pad->GetFileName();
    m_previewBox->DrawLayout(m_preview, GetLayout(), 5);
}

void CDlgPrint::OnOrientation()
{
    // Landscape is stored as 2 and portrait as 1, the same values OnInitDialog and UpdatePreview
    // test.
    m_orientation = m_landscape->isChecked() ? 2 : 1;
    UpdatePreview();
}

int CDlgPrint::GetLayout() const
{
    // The layout number follows the chosen pad's file: p2h.jpg gives 2, p2v.jpg gives 3, p4.jpg
    // gives 4, and p1.jpg or any other name gives 1.
    if (m_layoutFile == QLatin1String("p2h.jpg"))
        return 2;
    if (m_layoutFile == QLatin1String("p2v.jpg"))
        return 3;
    if (m_layoutFile == QLatin1String("p4.jpg"))
        return 4;
    return 1;
}

void CDlgPrint::OnConfirm()
{
    m_outputFile.clear();
    // Only a file printer asks for an output path. It proposes the document name plus ".pdf" when
    // a name is set.
    if (CurrentPrintSystem().IsFilePrinter(m_printer->currentText())) {
        FileDialogRequest request;
        request.kind = FileDialogKind::Save;
        request.filter = QtFilterFromWindows(QStringLiteral("PDF 文件 (*.pdf)|*.pdf||"));
        request.defaultSuffix = QStringLiteral("pdf");
        if (!m_documentName.isEmpty())
            request.fileName = m_documentName + QStringLiteral(".pdf");
        const FileDialogAnswer answer = AskFileDialog(request);
        if (!answer.Accepted())
            return;  // nothing printed; the operator may choose again or cancel
        m_outputFile = WithDefaultSuffix(answer.path, request.defaultSuffix);
    }
    // The getters' values are stored only on this path, so cancelling the file chooser or the
    // dialog leaves the earlier values in place.
    m_copies = m_copiesBox->value();
    m_printerName = m_printer->currentText();
    const int index = m_paper->currentIndex();
    if (index >= 0 && std::size_t(index) < m_paperSizes.size()) {
        m_paperWidth = m_paperSizes[std::size_t(index)].width();
        // The length comes from the QSize height, matching how OnPrinterChanged stored it.
        m_paperLength = m_paperSizes[std::size_t(index)].height();
    }  // no paper: the printer's own size
    accept();
}
