// "输出视场图": a still copy of a sight (frame and objects) saved to an image file or printed.
#include "CDlgExportCanvas.h"

#include "CCanvasWidget.h"
#include "CDlgPrint.h"
#include "CRealView.h"
#include "CSightView.h"
#include "FileDialogSeam.h"
#include "MessageBoxSeam.h"
#include "PrintBitmap.h"
#include "ReadOnlyField.h"
#include "WidgetHelpers.h"
#include "ZkImageFile.h"
#include "ZkImageQt.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CDlgExportCanvas::CDlgExportCanvas(QWidget* parent) : QDialog(parent), m_preview(std::make_unique<CRealView>())
{
    setWindowTitle(QStringLiteral("输出视场图"));
    m_path = new QLineEdit(this);
    ShowAsReadOnly(m_path);  // filled by the chooser only
    auto* choose = new QPushButton(QStringLiteral("..."), this);
    auto* print = new QPushButton(QStringLiteral("打印"), this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    auto* grid = new QGridLayout(this);
    grid->setRowStretch(0, 1);
    grid->addWidget(new QLabel(QStringLiteral("保存路径"), this), 1, 0);
    grid->addWidget(m_path, 1, 1);
    grid->addWidget(choose, 1, 2);
    grid->addWidget(print, 2, 0);
    grid->addWidget(ok, 2, 1, Qt::AlignRight);
    grid->addWidget(cancel, 2, 2);
    resize(720, 560);
    connect(choose, &QPushButton::clicked, this, &CDlgExportCanvas::OnChooseFile);
    connect(print, &QPushButton::clicked, this, &CDlgExportCanvas::OnPrint);
    connect(ok, &QPushButton::clicked, this, &CDlgExportCanvas::OnConfirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgExportCanvas::~CDlgExportCanvas()
{
    // The clones were added to the preview through AddUC, so the preview drops them and the canvas
    // loses its delegate before each clone and the preview are destroyed. The frame copy is freed
    // last.
    m_preview->RemoveAll({});
    if (m_canvas)
        m_canvas->SetDelegate(nullptr);
    // m_clones owns the clones through unique_ptr. Destroy(0) is called on each one before clear()
    // releases them.
    for (auto& clone : m_clones)
        clone->Destroy(0);
    m_clones.clear();
    m_preview->Destroy();
    zkDestroyImage(m_frameCopy);
}

void CDlgExportCanvas::showEvent(QShowEvent* event)
{
    // The preview is built on the first show, or earlier through RenderPreview, after the caller
    // has set m_pSource.
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgExportCanvas::OnInitDialog()
{
    if (m_initialised)
        return;
    m_initialised = true;
    if (m_pSource) {
        // The copy takes the source's image type and size. When no frame has been fed, it stays a
        // blank image of that format.
        m_frameCopy = zkCreateImage(m_pSource->GetImageType(), m_pSource->GetImageWidth(), m_pSource->GetImageHeight());
        if (m_frameCopy && m_pSource->IsFrameFeeded())
            m_pSource->CopyCurrentFrame(m_frameCopy);
    }
    // If no canvas can be made, nothing is fed or cloned. m_initialised is already set, so no
    // later call retries.
    m_canvas = CreateCanvasWindow(m_preview.get(), this, "my_picture_preview", -1, -1, QRect(0, 0, 640, 480));
    if (!m_canvas)
        return;
    // The canvas takes row 0, the stretching row, across all three columns.
    static_cast<QGridLayout*>(layout())->addWidget(m_canvas, 0, 0, 1, 3);
    if (m_frameCopy) {
        m_preview->SetSightFormat(zkiGetImageType(m_frameCopy), zkiGetWidth(m_frameCopy), zkiGetHeight(m_frameCopy));
        m_preview->FeedFrame(m_frameCopy, 0);
    }
    if (m_pSource)
        for (int i = 0; i < m_pSource->GetUCCount(0); ++i)
            if (CUCObj* clone = m_pSource->GetUCAt(i, 0)->Clone(m_preview.get())) {
                m_clones.emplace_back(clone);
                m_preview->AddUC(clone, 0);
            }
    m_preview->SetViewMode(3, 0);
    m_preview->SetZikLogoVisible(0, 1);
}

ZkImage CDlgExportCanvas::RenderPreview()
{
    // Builds the preview first, so a render asked for before the dialog is shown still has
    // content.
    OnInitDialog();
    return m_preview->GetWindowPrint();
}

void CDlgExportCanvas::OnChooseFile()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    // The Windows-style filter is converted into Qt's form, and the accepted path goes through
    // WithDefaultSuffix with "bmp".
    request.filter = QtFilterFromWindows(QStringLiteral(
        "BMP 文件 (*.bmp)|*.bmp|JPEG 文件(*.jpg;*.jpeg;*.jif;*.jpe)|*.jpg;*.jpeg|PNG 文件 (*.png)|*.png|"
        "TIFF 文件(*.tif;*.tiff)|*.tif;*.tiff||"));
    request.defaultSuffix = QStringLiteral("bmp");
    const FileDialogAnswer answer = AskFileDialog(request);
    if (answer.Accepted())
        m_path->setText(WithDefaultSuffix(answer.path, request.defaultSuffix));
}

void CDlgExportCanvas::OnConfirm()
{
    const QString path = m_path->text();
    if (path.isEmpty()) {
        ShowMessage(QStringLiteral("输入的文件路径为空，无法保存!"));
        return;
    }
    ZkImage picture = RenderPreview();
    // A null render or a failed save shows the same message. The path is passed to zkSaveImage as
    // UTF-8.
    if (!picture || !zkSaveImage(picture, path.toUtf8().constData()))
        ShowMessage(QStringLiteral("保存失败，请确保文件路径（含文件名称）是否正确，或磁盘空间足够!"));
    zkDestroyImage(picture);
    // The dialog closes even after a failed save. Only an empty path keeps it open.
    accept();
}

void CDlgExportCanvas::OnPrint()
{
    // With no source nothing is printed, and a message appears only when no printer is installed.
    if (!m_pSource) {
        if (!IsPrinterInstalled())
            ShowMessage(QString::fromUtf8(kNoPrinterText));
        return;
    }
    ZkImage picture = RenderPreview();
    PrintSightPicture(picture, m_pSource->GetName(), this);
    zkDestroyImage(picture);
}

void PrintSightPicture(ZkImage picture, const QString& documentName, QWidget* parent)
{
    // The printer check comes before the null check, so a null picture still reports a missing
    // printer.
    if (!IsPrinterInstalled()) {
        ShowMessage(QString::fromUtf8(kNoPrinterText));
        return;
    }
    if (!picture)
        return;
    CDlgPrint dialog(parent);
    // The dialog gets its own QImage copy of the picture, which stays valid after the caller
    // destroys picture.
    dialog.m_preview = zkiAsQImage(picture).copy();
    dialog.m_documentName = documentName;
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintRequest request;
    request.printer = dialog.GetPrinterName();
    request.document = documentName;
    request.layout = dialog.GetLayout();
    request.copies = dialog.GetCopies();
    request.orientation = dialog.GetOrientation();
    request.paperLength = dialog.GetPaperLength();
    request.paperWidth = dialog.GetPaperWidth();
    request.outputFile = dialog.GetOutputFile();
    // PrintBitmap receives the dialog's copy, not the caller's image.
    if (!PrintBitmap(request, dialog.m_preview))
        ShowMessage(QStringLiteral("No printer found!"));
}
