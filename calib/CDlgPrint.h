// "打印图像": printer, paper, copies, orientation and page layout of a sight picture.
#pragma once

#include <QDialog>
#include <QImage>

#include <vector>

class CImagePad;
class CPrintPreview;
class QComboBox;
class QRadioButton;
class QSpinBox;

/// Set `m_preview` (and `m_documentName`) before running it; read the choices after OK. Prints
/// nothing itself. OK on a file printer first asks where the file goes (through the file-dialog
/// seam; Cancel keeps the dialog open). Thread: GUI.
class CDlgPrint : public QDialog {
    Q_OBJECT
public:
    explicit CDlgPrint(QWidget* parent = nullptr);

    void OnInitDialog();
    void OnPrinterChanged();
    void OnOrientation();
    void OnConfirm();

    QImage m_preview;
    QString m_documentName;  ///< proposed as the name of a file printer's file

    int GetCopies() const { return m_copies; }
    int GetOrientation() const { return m_orientation; }
    QString GetPrinterName() const { return m_printerName; }
    int GetPaperLength() const { return m_paperLength; }
    int GetPaperWidth() const { return m_paperWidth; }
    /// The file a file printer writes; empty for every other printer.
    QString GetOutputFile() const { return m_outputFile; }
    /// "p2h.jpg" 2, "p2v.jpg" 3, "p4.jpg" 4, anything else 1.
    int GetLayout() const;

    QComboBox* PrinterCombo() const { return m_printer; }
    QComboBox* PaperCombo() const { return m_paper; }
    QSpinBox* CopiesBox() const { return m_copiesBox; }
    QRadioButton* LandscapeRadio() const { return m_landscape; }
    CImagePad* Pad(int index) const { return m_pads[std::size_t(index)]; }
    CPrintPreview* Preview() const { return m_previewBox; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnImagePadSelected(CImagePad* pad, bool selected);
    void UpdatePreview();

    std::vector<QSize> m_paperSizes;  // x width, y length, tenths of a mm
    CPrintPreview* m_previewBox = nullptr;
    QComboBox* m_printer = nullptr;
    QComboBox* m_paper = nullptr;
    QSpinBox* m_copiesBox = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    std::vector<CImagePad*> m_pads;
    QString m_layoutFile = QStringLiteral("p1.jpg");
    int m_copies = 1;
    int m_paperWidth = 0;  // 0: the printer's own paper
    int m_paperLength = 0;
    QString m_printerName;
    QString m_outputFile;
    int m_orientation = 1;
    bool m_initialised = false;
};
