// "输出视场图": a still copy of a sight (frame and objects) saved to an image file or printed.
#pragma once

#include "ZkImage.h"

#include <QDialog>

#include <memory>
#include <vector>

class CCanvasWidget;
class CRealView;
class CSightView;
class CUCObj;
class QLineEdit;

/// Set `m_pSource` (borrowed; null shows nothing) before running it. The preview holds a copy of
/// the source's frame (a blank frame of its format without one) and clones of all its canvas
/// objects. OK saves the preview as the file in the path box (format by extension); "打印" prints
/// it through the print dialog. Thread: GUI.
class CDlgExportCanvas : public QDialog {
    Q_OBJECT
public:
    explicit CDlgExportCanvas(QWidget* parent = nullptr);
    ~CDlgExportCanvas() override;

    void OnInitDialog();
    void OnChooseFile();
    void OnConfirm();
    void OnPrint();
    /// The preview as a new 24-bit image at canvas size (the caller frees it); null on failure.
    ZkImage RenderPreview();

    CSightView* m_pSource = nullptr;
    QLineEdit* PathEdit() const { return m_path; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<CRealView> m_preview;
    std::vector<std::unique_ptr<CUCObj>> m_clones;
    ZkImage m_frameCopy = nullptr;
    CCanvasWidget* m_canvas = nullptr;
    QLineEdit* m_path = nullptr;
    bool m_initialised = false;
};

/// Prints `picture` through the print dialog on `parent` under the sight's name; shows
/// "当前电脑没有安装打印机，无法进行打印 " without a printer and "No printer found!" when the
/// chosen one cannot be made. Thread: GUI.
void PrintSightPicture(ZkImage picture, const QString& documentName, QWidget* parent);
