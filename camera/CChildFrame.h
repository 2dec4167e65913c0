// The sight frame: the MDI child window of one sight, owning its camera, sight image and child view.
#pragma once

#include "ProjectFile.h"
#include "CMediaSink.h"
#include "SightImage.h"
#include "ZcbCameraPtr.h"

#include <QMdiSubWindow>
#include <QString>

#include <atomic>

class CChildView;
class CClarityCtrl;
class CSightView;
class CUCObj;

/// A camera handed to a new sight: the sight takes the handle over.
struct SightCameraRecord {
    ZcbCameraPtr camera;
    QString module;
    int profileIndex = -1;
    int deviceIndex = -1;
};

/// One sight window. It owns the camera (closed and destroyed with the window), the sight image
/// every frame is copied into, and the child view with its sight model.
///
/// Threads: every method runs on the GUI thread except `OnFrameArrival`/`OnFrame` (the camera's
/// delivery thread) and `TriggerShot` (the run worker). The camera thread writes only the sight
/// image and the view's frame (under their locks) and reaches windows only by posting; the canvas
/// repaints on its own UI timer. The frame reports to the main window through its signals, which
/// the creator connects.
///
/// For the main window's command routing it offers `OnCmdMsg`/`OnUpdateCmdUi` and the properties
/// `editionLocked` and `rulerType`.
struct SightOptionValues;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
    Q_PROPERTY(bool editionLocked READ IsEditionLocked)
    Q_PROPERTY(int rulerType READ RulerType)
public:
    explicit CChildFrame(QWidget* parent = nullptr);
    ~CChildFrame() override;

    /// False when the child view's canvas could not be created; the creator then drops the frame.
    bool IsCreated() const { return m_created; }

    /// Binds the window to an opened camera (the sight owns it from here), reads the [SIGHT]
    /// magic-wand, drawing and magnifier settings and starts the display. Always true.
    bool InitSight(SightCameraRecord record);
    /// The magic-wand tolerances, the two drawing switches and the magnifier: from the settings at
    /// InitSight, from the Options dialog after its OK.
    void ApplySightOptions(const SightOptionValues& values);
    /// The magic wand's tolerance of channel 0 (red), 1 (green) or 2 (blue).
    int GetMagicForce(int channel) const
    {
        return channel == 0 ? m_redMagicForce : channel == 1 ? m_greenMagicForce : m_blueMagicForce;
    }
    /// Takes the camera, applies its saved settings, names the sight ("sight%d", unique among the
    /// sights of its MDI area), binds the view to the script engine and sets the camera up.
    void AttachCamera(SightCameraRecord record);
    /// Installs the frame callback and gives the sight the camera's format with a white first
    /// frame. A size that is not positive, or a camera without "PixelDepth", leaves the sight image
    /// as it was (answers -1); otherwise 0. Camera stopped.
    int SetupCamera(ZcbCamera camera, const QString& module, bool applySavedSize, bool severalResolutions,
                    int resolutionIndex, int width, int height);

    ZcbCamera GetCamera() const { return m_camera.get(); }
    int GetProfileIndex() const { return m_profileIndex; }
    QString GetModuleName() const { return m_module; }
    int GetDeviceIndex() const { return m_deviceIndex; }
    QString GetSightName() const;
    CSightView* GetSightView() const;
    /// The layout of the frames the sight hands its recording (0x8008 grey, 0x8018 colour).
    const MqVideoDesc& GetVideoDescriptor() const { return m_videoDesc; }
    CChildView* GetChildView() const { return m_childView; }
    /// The clarity curve over the view: sampling through a monitor run, shown while the view's
    /// clarity switch (command 32830) is on.
    CClarityCtrl* GetClarityCtrl() const { return m_clarity; }
    SightImage& Image() { return m_image; }
    bool IsInitialised() const { return m_initialised; }

    bool IsRunning() const { return m_runMode.load() != 0; }
    int RunMode() const { return m_runMode.load(); }
    bool IsRecording() const { return m_recording.load(); }
    double FrameRate() const;
    bool IsEditionLocked() const;
    int RulerType() const;

    /// Same module name (case-sensitive) and device index.
    bool IsSameCamera(const QString& module, int deviceIndex) const;
    /// The source text a project stores: the camera's own source text for the virtual modules
    /// ("Mockgrab" when it has none), otherwise the module name and the device index ("Gigegrab0").
    QString GetSourceString() const;
    /// A new source for a virtual module's camera (sight stopped); a source that cannot be
    /// created or opened leaves the old camera in place. A kept project record is dropped once
    /// the new source is open: the operator chose what the sight shows.
    void ChangeSource(const QString& source);
    /// What a project stores for the sight: a kept record (a physical camera's that opened as
    /// the Mockgrab fallback), otherwise the module, device index and `GetSourceString`.
    ProjectSightRecord ProjectRecord() const;
    void KeepProjectRecord(const ProjectSightRecord& record) { m_keptRecord = record; m_hasKeptRecord = true; }
    /// Pixel bar caption: type 1 the source description (`cameraText`) or the time, type 2 empty.
    void UpdatePixelBarText(int type, bool cameraText);
    /// Renames the sight (view name and window title); the caller checks the name.
    void SetSightName(const QString& name);

    // --- acquisition ---
    /// Starts the camera for a monitor run (1, with the clarity curve) or an inspection run (2).
    /// Answers the bridge's start result, or 0 when the sight was already running (nothing
    /// changes then).
    int StartCamera(int mode);
    /// Stops the camera (and the clarity curve of a monitor run) and unlocks editing; nothing
    /// when stopped.
    void StopCamera(bool refresh);
    /// The bridge's frame callback; `user` is the sight. Thread: camera.
    static void OnFrameArrival(const void* data, int size, double timestamp, void* user);
    /// Takes one frame into the sight image and feeds the view. Thread: camera.
    void OnFrame(const void* data, int size);
    /// Software-triggered grab into the sight image (and `copy` when given). Thread: run worker.
    bool TriggerShot(ZkImage copy);
    /// Command 32837: stopped, one still capture shown; in a monitor run the frame is saved to the
    /// documents folder with a thumbnail (MsgFrameGrabbed); in an inspection run nothing.
    void OnGrabFrame();
    /// The enable rule of 32837.
    bool CanGrabFrame() const;

    /// Writes the sight's inspection-process file; "保存文件错误" and false on any failure.
    bool SaveProcessFile(const QString& path);
    /// 33390: the save dialog ("检测工艺文件", the sight's name as file name), then SaveProcessFile.
    void OnExportProcess();
    /// 33414: the open dialog ("导入检测工艺"), then the template is added to the sight;
    /// "文件读取错误" on any failure.
    void OnImportProcess();

    // --- image commands (CChildFrame_Image.cpp) ---
    /// 33135: the camera property dialog; a new image source it returns replaces the source of a
    /// stopped image-folder or video-file sight.
    void OnCameraProperties();
    /// 33278: force grey on or off, from the next frame on.
    void OnForceGrey();
    /// 33243: the sight image filled with [APPEARANCE] blank_frame_color, shown.
    void OnBlankFrame();
    /// 32840: the view's current frame saved to a file the operator chooses; a failed save is logged.
    void OnSaveImage();
    /// 32839: an image file shown in the sight through LoadImageToSight; a failed open is logged.
    void OnOpenImage();
    /// Shows `image` (kept by the caller, cast in place to the sight's type) on a white canvas of
    /// the sight's size at the top left. An image larger than the sight with a `path` asks
    /// CDlgLargeImage: crop, scale to fit, or a new virtual sight (MsgNewImageSight to the main
    /// window); Cancel shows nothing. Without a path a larger image is cropped. The sight image
    /// itself is not changed.
    void LoadImageToSight(ZkImage image, const char* path);

    // --- recording (CChildFrame_Record.cpp) ---
    /// 32828 in a monitor run: while recording ends it (the file is finished so it plays);
    /// otherwise asks for an AVI file and records segments into it and its "_1", "_2", ... files.
    /// Nothing while stopped.
    void OnRecordVideo();
    /// Hands a copy of the sight image to the video sink while recording. Thread: camera.
    void RecordFrame();
    const QString& VideoPath() const { return m_videoPath; }
    CMediaSink& Sink() { return *m_sink; }

    Q_INVOKABLE bool OnCmdMsg(int id);
    Q_INVOKABLE int OnUpdateCmdUi(int id);
    /// A replacement menu text for a command whose text changes; empty to keep the menu's own.
    Q_INVOKABLE QString OnUpdateCmdText(int id) const;

    // --- elements ---
    /// One of the eight mark commands: the mark with its preset goes through its options window
    /// and is added on OK; false for another id.
    bool OnMarkCommand(int id);
    /// The update answer of a mark command (-1 for another id): enabled in view types -1 and -5
    /// while editing is unlocked.
    int MarkCommandState(int id) const;
    /// A point measuring element at the view's top-left, through the child view's add. No command
    /// calls it.
    void AddPointElement();

    // --- the navigator's operations on a named element of a category (0x2000, 0x4000, 0x8000);
    // a name that no element of the category bears does nothing ---
    void DuplicateElement(const QString& name, int category);
    void DeleteElement(const QString& name, int category);
    void ToggleElementVisible(const QString& name, int category);
    /// Tools: the child view's options; marks and measuring elements: their dialog, while stopped.
    void ShowElementOptions(const QString& name, int category);
    /// While stopped: switches to the work mode that shows the element and selects it alone.
    void SelectElement(const QString& name, int category);
    /// Renames through CDlgRename; true with the chosen name on OK.
    bool RenameElement(const QString& name, int category, QString* newName);
    /// Renames the sight itself through CDlgRename; true with the chosen name on OK.
    bool RenameSight(QString* newName);

    // --- clipboard images (CChildFrame_Images.cpp) ---
    /// The sight canvas with its elements as a new image (the caller frees it), or null.
    ZkImage RenderSightCanvas();
    /// Command 33244: the sight canvas onto the clipboard.
    void CopySightImageToClipboard();
    /// Ctrl+C outside the editing modes: in -1 the sight canvas, in -3/-4 the pick box's image.
    void CopyImage();
    /// Ctrl+V with nothing to paste in mode -1 while stopped: the clipboard picture into the sight.
    void PasteImage();
    /// Ctrl+N in mode -3/-4: the pick box's image (or the frame) as a new virtual sight.
    void NewSightFromImage();

    // --- calibration and output (CChildFrame_Calib.cpp) ---
    /// The update answer of a calibration, overlay or export command; -1 for another id.
    int CalibCommandState(int id) const;
    /// Runs one of those commands when its rule allows; false for another id.
    bool OnCalibCommand(int id);
    /// 33129: the save dialog (R12 or 2000 by the chosen filter), then ExportDxf; "文件保存错误！" on failure.
    void OnExportDxf();
    /// Writes the sight's measuring elements to `path` (".dxf1"/".dxf2" become ".dxf"); see ExportSightDxf.
    bool ExportDxf(const QString& path);
    /// 33106: the export dialog on the sight (save the still copy to an image file, or print it).
    void OnExportSightImage();
    /// 33189: the rendered sight canvas through the print dialog; without a printer only the notice.
    void OnPrintSight();
    /// 33281: copies this sight's inspection images to a chosen folder.
    void OnExportInspectionImages();
    /// The measuring elements' readings to a text file the operator names (GBK, CR LF); no command
    /// invokes it.
    void ExportElementReadings();
    /// 31812: a picked quadrilateral of the current frame shown upright, or as a new sight.
    void OnPerspectiveCorrection();

    int m_redMagicForce = 15;   ///< [SIGHT] red_magic_force
    int m_greenMagicForce = 15; ///< [SIGHT] green_magic_force
    int m_blueMagicForce = 15;  ///< [SIGHT] blue_magic_force
    int m_dynamicCreateElem2 = 1;       ///< [SIGHT] dynamic_create_elem2
    int m_dynamicCreateAnalyzeWin = 0;  ///< [SIGHT] dynamic_create_analyze_win

signals:
    /// The sight became the active MDI child (after InitSight).
    void SightActivated(CChildFrame* sight);
    /// A video-file source ended: the run must stop.
    void RunStopRequested();
    /// A status-bar pane of the main window should show a text.
    void StatusTextRequested(int pane, const QString& text);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    static void OnSinkError(void* source, int code, void* user);
    static void OnSinkEvent(void* source, int code, void* user);
    void PrepareSink();
    void OnMediaNotify(std::intptr_t wParam, std::intptr_t lParam);
    void OnWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    void OnCameraSetupChanged();
    void OnVideoSourceEnded();
    void SaveGrabbedFrame();
    void RefreshTitle();
    CUCObj* FindNavigatorElement(const QString& name, int category) const;
    void OnImageCommand(int command);
    QStringList OtherSightNames() const;
    static bool IsImageCommand(int id);
    void ElementsEdited();
    ZkImage CopyViewFrame() const;
    void RefreshAfterScale();
    void OnSetReference(bool area);
    void OnImageCompensation();
    void OnHandEyeCalibration();

    bool m_created = false;
    bool m_initialised = false;
    std::atomic<int> m_runMode{0};
    std::atomic<bool> m_recording{false};  // read on the camera thread
    std::unique_ptr<CMediaSink> m_sink;
    COutputPad m_pad;
    MqVideoDesc m_videoDesc;  // the sight image's layout; changed only while stopped
    QString m_videoPath;
    int m_segmentCount = 0;
    ZcbCameraPtr m_camera;
    SightImage m_image;
    QString m_module;
    std::atomic<bool> m_endsWithSource{false};  // Reelgrab: a null frame ends the run; read on the camera thread
    int m_deviceIndex = -1;
    int m_profileIndex = -1;
    ProjectSightRecord m_keptRecord;
    bool m_hasKeptRecord = false;
    CChildView* m_childView = nullptr;
    CSightView* m_view = nullptr;  // the child view's model, cached for the camera thread
    CClarityCtrl* m_clarity = nullptr;  // a child of the child view, over its canvas
};
