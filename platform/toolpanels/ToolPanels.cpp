// The calibration windows of a camera view: 2D plane scale, lens model and nine-point hand-eye map.
#include "ToolPanels.h"

#include "CCameraView.h"
#include "CPatternLocater.h"
#include "CalibMath.h"

#include <QColor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Each captured frame is released when its ImagePtr goes, on every return path and when the
// dialog's frame list is destroyed.
struct ImageDeleter {
    void operator()(ZkImageRec* image) const { zkDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<ZkImageRec, ImageDeleter>;

// A copy of the view's current frame under its frame lock; null without one.
ImagePtr CopyFrame(CCameraView* view)
{
    if (!view || !view->IsFrameFeeded())
        return nullptr;
    // The lock is held only while the frame is cloned; the analysis then works on the copy without
    // holding the view.
    view->LockFrame(0);
    ImagePtr copy(zkCloneImage(view->GetCurFrame()));
    view->UnlockFrame(0);
    return copy;
}

// The board fields every chessboard window shows.
struct BoardFields {
    QSpinBox* columns;
    QSpinBox* rows;
    QDoubleSpinBox* pitch;
};

QColor ToQColor(__zk_rgba_ color) { return QColor(color.red, color.green, color.blue); }

// The widgets belong to `parent` and die with it. The default board is 9 x 6 corners with 5 mm
// squares; the ranges keep both counts at least 2 and the pitch above 0, as the calibration maths
// requires.
BoardFields AddBoardFields(QFormLayout* form, QWidget* parent)
{
    BoardFields f{new QSpinBox(parent), new QSpinBox(parent), new QDoubleSpinBox(parent)};
    f.columns->setRange(2, 64);
    f.columns->setValue(9);
    f.rows->setRange(2, 64);
    f.rows->setValue(6);
    f.pitch->setRange(0.001, 1000.0);
    f.pitch->setDecimals(3);
    f.pitch->setValue(5.0);
    f.pitch->setSuffix(QStringLiteral(" mm"));
    form->addRow(QStringLiteral("横向角点数"), f.columns);
    form->addRow(QStringLiteral("纵向角点数"), f.rows);
    form->addRow(QStringLiteral("方格边长"), f.pitch);
    return f;
}

}  // namespace

// Returns 1 when at least one calibration stored a scale while the dialog was open. The exchange
// is written at each successful click, so closing the dialog keeps what was stored.
int ktrShowCalib2dWin(CCameraView* view, CUnitExchange* exchange, __zk_rgba_ color, QWidget* parent)
{
    // The dialog lives on the stack and `exec` runs it modally; the lambdas capture locals by
    // reference, which holds because they only run inside `exec`.
    QDialog dialog(parent);
    dialog.setProperty("lineColor", ToQColor(color));
    dialog.setWindowTitle(QStringLiteral("2D平面比例"));
    auto* form = new QFormLayout(&dialog);
    const BoardFields board = AddBoardFields(form, &dialog);
    auto* result = new QLabel(&dialog);
    result->setObjectName(QStringLiteral("result"));
    form->addRow(result);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* calibrate = buttons->addButton(QStringLiteral("标定"), QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    int stored = 0;
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // With the dialog as context object, the connection ends when the dialog is destroyed.
    QObject::connect(calibrate, &QPushButton::clicked, &dialog, [&] {
        const ImagePtr frame = CopyFrame(view);
        const auto scale = MeasurePlaneScale(frame.get(), board.columns->value(), board.rows->value(),
                                             board.pitch->value());
        // A missing exchange gets the same message as a board that was not found.
        if (!scale || !exchange) {
            result->setText(QStringLiteral("找不到棋盘格"));
            return;
        }
        // The scale is set here rather than through CalibratePlaneScale, so the measured values
        // can also be shown in the label.
        exchange->SetScaleEx(scale->mmPerPixelX, scale->mmPerPixelY);
        result->setText(QStringLiteral("X: %1 mm/pix, Y: %2 mm/pix").arg(scale->mmPerPixelX, 0, 'f', 6)
                            .arg(scale->mmPerPixelY, 0, 'f', 6));
        // Once set, `stored` stays 1 even if a later attempt fails.
        stored = 1;
    });
    dialog.exec();
    return stored;
}

// Returns 1 and copies the fit into `lens` only when the dialog is accepted after at least one
// successful calibration; cancel leaves `lens` as it was.
int ktrShowCalibLensDistortionWin(CCameraView* view, __zk_rgba_ color, CLensDistortion* lens, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setProperty("lineColor", ToQColor(color));
    dialog.setWindowTitle(QStringLiteral("镜头畸变矫正"));
    auto* form = new QFormLayout(&dialog);
    const BoardFields board = AddBoardFields(form, &dialog);
    auto* result = new QLabel(QStringLiteral("已采集 0 幅"), &dialog);
    result->setObjectName(QStringLiteral("result"));
    form->addRow(result);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton* grab = buttons->addButton(QStringLiteral("采集"), QDialogButtonBox::ActionRole);
    QPushButton* calibrate = buttons->addButton(QStringLiteral("标定"), QDialogButtonBox::ActionRole);
    form->addRow(buttons);
    // The grabbed frames are owned here until the function returns.
    std::vector<ImagePtr> views;
    // Because CalibrateLens leaves its lens unchanged on failure, `fitted` keeps the last good
    // fit, or the caller's model when there is none.
    CLensDistortion fitted = lens ? *lens : CLensDistortion();
    bool hasFit = false;
    QObject::connect(grab, &QPushButton::clicked, &dialog, [&] {
        // A click with no frame adds nothing but still refreshes the count.
        if (ImagePtr frame = CopyFrame(view))
            views.push_back(std::move(frame));
        result->setText(QStringLiteral("已采集 %1 幅").arg(views.size()));
    });
    QObject::connect(calibrate, &QPushButton::clicked, &dialog, [&] {
        std::vector<ZkImage> images;
        for (const ImagePtr& v : views)
            images.push_back(v.get());
        // Each attempt fits over every view grabbed so far; views without the whole board are
        // skipped inside.
        const auto rms = CalibrateLens(images, board.columns->value(), board.rows->value(), board.pitch->value(), &fitted);
        // The flag stays set after a later failure, and `fitted` still holds the earlier result.
        hasFit = hasFit || rms.has_value();
        result->setText(rms ? QStringLiteral("rms: %1 pix").arg(*rms, 0, 'f', 4) : QStringLiteral("标定失败"));
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // OK without any successful fit returns 0 as well.
    if (dialog.exec() != QDialog::Accepted || !hasFit || !lens)
        return 0;
    *lens = fitted;
    return 1;
}

int ktrShowCalibRobotEyeWin(CCameraView* view, const std::vector<CUCObj*>& tools, __zk_rgba_ gridColor,
                            __zk_rgba_ regionColor, CRobotSpaceMap* map, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setProperty("gridColor", ToQColor(gridColor));
    dialog.setProperty("regionColor", ToQColor(regionColor));
    dialog.setWindowTitle(QStringLiteral("手眼标定(九点标定)"));
    auto* box = new QVBoxLayout(&dialog);
    // Nine rows of image X, image Y, robot X and robot Y, all starting at 0.
    auto* table = new QTableWidget(9, 4, &dialog);
    table->setHorizontalHeaderLabels({QStringLiteral("图像X"), QStringLiteral("图像Y"), QStringLiteral("机械X"),
                                      QStringLiteral("机械Y")});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 4; ++c)
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("0")));
    box->addWidget(table);
    auto* result = new QLabel(&dialog);
    box->addWidget(result);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton* locate = buttons->addButton(QStringLiteral("定位"), QDialogButtonBox::ActionRole);
    QPushButton* compute = buttons->addButton(QStringLiteral("计算"), QDialogButtonBox::ActionRole);
    locate->setEnabled(!tools.empty());
    box->addWidget(buttons);
    // Copying the caller's map makes FitRobotAffine undistort with the map's current lens.
    CRobotSpaceMap fitted = map ? *map : CRobotSpaceMap();
    bool hasFit = false;
    QObject::connect(locate, &QPushButton::clicked, &dialog, [&] {
        // the current row's image point is where the first pattern tool finds its pattern
        auto* locater = tools.empty() ? nullptr : dynamic_cast<CPatternLocater*>(tools.front());
        const ImagePtr frame = CopyFrame(view);
        if (!locater || !frame)
            return;
        locater->Shot(frame.get());
        int error = 0;
        if (!locater->Inspect(&error)) {
            result->setText(QStringLiteral("找不到定位图案"));
            return;
        }
        const __zk_point_f_ c = locater->GetCenter(1);
        // With no row selected, currentRow is -1 and row 0 is filled.
        const int row = std::max(table->currentRow(), 0);
        table->item(row, 0)->setText(QString::number(c.x, 'f', 3));
        table->item(row, 1)->setText(QString::number(c.y, 'f', 3));
    });
    QObject::connect(compute, &QPushButton::clicked, &dialog, [&] {
        std::vector<CalibPoint> image, robot;
        for (int r = 0; r < 9; ++r) {
            image.push_back({table->item(r, 0)->text().toDouble(), table->item(r, 1)->text().toDouble()});
            robot.push_back({table->item(r, 2)->text().toDouble(), table->item(r, 3)->text().toDouble()});
        }
        // Only the local copy changes; the caller's map waits for OK.
        const bool ok = FitRobotAffine(image, robot, &fitted);
        hasFit = hasFit || ok;
        result->setText(ok ? QStringLiteral("标定完成") : QStringLiteral("点位共线或数据无效，标定失败"));
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted || !hasFit || !map)
        return 0;
    // Only the affine and its flag go back to the caller's map; its lens is not touched.
    std::copy(fitted.m_affine, fitted.m_affine + 6, map->m_affine);
    map->m_affineCalibrated = true;
    return 1;
}
