// The sight model and display delegate: a sight's vision tools, measuring elements and marks.
#pragma once

#include "CCameraView.h"
#include "CCompensate2dParams.h"
#include "CRobotSpaceMap.h"
#include "SightTypes.h"
#include "UniqueName.h"

#include <QString>
#include <QStringList>

#include <array>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class CCaliber;
class CInterpreteZol;
class CUCObj;
class SightReadingSink;
class ZkStream;

/// The elements of one list, owned by the sight, in list order (later ones draw on top).
using SightElementList = std::vector<std::unique_ptr<CUCObj>>;

/// The model of one sight over its camera view. It owns every element in its four lists (each
/// element in exactly one), names them uniquely per list (exact comparison), decides which are
/// on the display list for the view type (the work mode), and tells the notify window (the main
/// window) about changes: MsgElementAdded is sent, MsgSightElementsChanged and
/// MsgReadingsChanged are posted, all with wParam this view. Preconditions are asserted and are
/// safe no-ops in a release build. Thread: the UI thread, except where an operation says
/// otherwise.
class CSightView : public CCameraView {
public:
    CSightView();
    ~CSightView() override;

    /// Codes 37 and 38 modify the project; on a measuring element they post MsgReadingsChanged;
    /// code 33 on a vision tool while a frame is fed posts MsgShowToolOptions to the parent of
    /// the canvas window (the child view). Returns 0.
    int EventProc(CUCObj* object, int code, std::intptr_t wParam, std::intptr_t lParam) override;

    // --- adding and removing; every add takes ownership of the element ---
    // An add whose unique name is longer than an element may carry (`SetName` refuses it) is
    // refused: the element is destroyed, a log line posted, and the add returns false.
    /// Adds a measuring element: on the display list whatever the view type, unit bound and
    /// calculated, named uniquely (empty names become ml1, la1 or ma1 by family), moved into the
    /// visible part with `place`.
    bool AddMeasureElement(CUCObj* element, const QString& name, bool place);
    /// Adds a mark; the name must not be empty.
    bool AddMark(CUCObj* mark, const QString& name, bool place);
    /// Adds a vision tool; on the display list only in view type -5.
    bool AddTool(CUCObj* tool, const QString& name, bool refresh, bool place);
    /// Creates a tool of the kind with its prefix as name, default shape (widened or flattened
    /// for kinds 1126, 1382 and 1386) and place, and adds it. Null for a kind that is no tool.
    CCaliber* CreateTool(int kind, bool refresh);
    /// Removes, destroys and deletes an element of list `listBit` (1, 2, 4 or 8). An element not
    /// in that list is only taken off the display list.
    void RemoveElement(CUCObj* element, int listBit);
    /// Removes, destroys and deletes an element from whichever list holds it.
    void DeleteElement(CUCObj* element);
    /// Destroys and deletes every element of the lists in `listBits` (the display list too).
    void ClearLists(int listBits);

    // --- lookup ---
    /// List bit 1, 2 or 4 searches that list; any other value measuring, marks, then tools.
    CUCObj* FindElement(int listBit, const QString& name) const;
    static CUCObj* FindInList(const SightElementList& list, const QString& name);
    /// The list bit of the list that holds the element, 0 when none does.
    int ListOf(const CUCObj* element) const;
    const SightElementList& GetMeasureList() const { return m_measures; }
    const SightElementList& GetMarkList() const { return m_marks; }
    const SightElementList& GetToolList() const { return m_tools; }
    const SightElementList& GetSpareList() const { return m_spare; }
    /// A name made unique in list `listBit` by the stem-and-number rule.
    QString MakeUniqueName(int listBit, const QString& wanted) const;
    /// Call after renaming an element from outside the sight: the naming index is rebuilt.
    void InvalidateNames() const;

    // --- display ---
    /// Rebuilds the display list for the view type: -5 tools and marks, -1 measuring elements
    /// and marks (marks after the others while marks-on-top is set), empty otherwise.
    void RebuildDisplayList(bool refresh);
    /// A work mode reaching this sight: the ruler's type for -2 (0 when none is given), the view
    /// type, then the display list.
    void ApplyWorkMode(int mode, int rulerType);
    void SetMarksOnTop(bool onTop);
    bool IsMarksOnTop() const { return m_marksOnTop; }
    void HideMarks(bool hide);
    bool IsMarksHidden() const { return m_marksHidden; }
    /// Moves the elements of the lists in `listBits` that leave the canvas back inside it,
    /// 10 pixels from the edge they crossed.
    void KeepInCanvas(int listBits, bool refresh);
    /// Swaps the first selected object with the tail (0), next (1), previous (2) or head (3) of
    /// its list, then rebuilds.
    void ChangeZOrder(int how);

    // --- units ---
    int GetUnit() const;
    /// A changed unit recalculates the measuring elements and refreshes.
    void SetUnit(int unit);
    void RecalcMeasureElements();

    // --- run and inspection ---
    /// Display styles for running or stopped; opens or closes the scanner tools.
    void SetRunMode(bool running);
    /// The image a tool cut from its last shot, or null for kinds without one.
    ZkImage GetToolImage(CUCObj* tool) const;
    /// Copies the current frame into `image` under the frame lock; false without a frame or image.
    /// Thread: any.
    bool CopyCurrentFrame(ZkImage image);
    /// In view type -5 every tool takes the image and inspects under the UI lock; a failure
    /// posts MsgToolInspectFailed (lParam the error) to the notify window. Then the readings go
    /// to the reading sink. Thread: the run worker, or the UI thread.
    void InspectFrame(ZkImage image);
    void PushReadings();

    // --- position compensation ---
    CCompensate2dParams& GetCompensation() { return m_compensation; }
    const CCompensate2dParams& GetCompensation() const { return m_compensation; }
    /// Resolves the marks (by kind: 616 in mode 1; 358, 359, 615 or 616 in mode 2) and the tools
    /// to move; a refusal posts its log line (level -1) to the notify window and returns false.
    bool PrepareCompensation();
    /// Locates the part with the marks and moves the listed tools (or, with align-image, shifts
    /// and turns `image`) by the offset and turn found. Each mark inspects and each tool moves
    /// under the UI lock. False when a mark finds nothing or the reference is not learned.
    /// Thread: the run worker, or the UI thread.
    bool ApplyCompensation(ZkImage image);
    /// Returns every moved tool to its own geometry and forgets the resolved tools.
    void ClearCompensation();

    // --- script block ---
    /// "__<NAME>_HANDLE__": the global the sight view is registered under, upper-cased.
    static QString ScriptHandleName(const QString& sightName);
    /// Whether every name the sight's block generates can stand: the sight and element names are
    /// Lua names, no generated global is reserved or repeated, no sight-table field is repeated.
    /// False with the reason in `error`; otherwise `globals` (may be null) gets the block's globals.
    bool CheckScriptNames(QString& error, std::vector<std::string>* globals) const;
    /// Writes the sight's script block: its three functions, a table per mark and per tool (with the
    /// tool's readings) and the sight table. Handles are `engine`'s ids. False, nothing written,
    /// when CheckScriptNames fails; false when the file fails. Thread: GUI.
    bool ExportScript(std::ostream& file, CInterpreteZol& engine, QString& error);
    /// Applies each mark's script table (as the last cycle left it) to the mark under the UI lock;
    /// a key that does not read keeps the mark's value. Thread: the thread that runs the script.
    void UpdateMarksFromScript(CInterpreteZol& engine);

    // --- element text; no command calls them but the readings file ---
    /// One line per measuring element in list order, numbered from 1 over the measuring kinds
    /// only: "%d;\t%s\t;线形\t;%s;\r\n" for a line (角度 an angle, 面形 an area) with the number,
    /// the name and the element's reading text, in GBK. False when the file fails.
    bool ExportMeasureText(std::ostream& file) const;
    /// For each line and area element in list order: its curve or area type name ("LINE\r\n",
    /// "CIRCLE AREA\r\n", ...), then each geometry value as "%f\r\n". Angles are skipped. False
    /// at the first element without a curve or area or of a type without a name (what came before
    /// it stays written), or when the file fails.
    bool ExportMeasureGeometry(std::ostream& file) const;

    /// Empties the sight: every element destroyed, unit 0, references and scales 1, marks shown,
    /// the compensation record reset. The name and the marks-on-top flag stay.
    void Reset();

    // --- body stream (object 609); every call answers non-zero on success and shows nothing ---
    /// Writes the whole sight: name, unit, references, scales, robot map, marks-hidden flag, the
    /// frame when one was fed, the four element lists and the compensation record. The versions
    /// are the project file's and change nothing.
    int Save(ZkStream* stream, int major, int minor);
    /// Resets the sight, then reads a body written by `Save`. A name that another sight uses
    /// (`otherSightNames`) or that is no identifier becomes `MakeUniqueSightName`. A stored frame
    /// is fed to the view and a clone handed out in `*frame` (caller owns; null without one or
    /// on failure). A failure leaves what was read before it; elements keep their stored names.
    int Load(ZkStream* stream, int major, int minor, ZkImage* frame, const QStringList& otherSightNames = {});
    /// The template of a process file: scales, robot map, canvas size, frame, tools, marks.
    /// Fails without a fed frame.
    int SaveTemplate(ZkStream* stream);
    /// Adds a template's tools and marks (names made unique in their lists, captions kept) and
    /// takes its robot map; the frame only when the canvas has its size and format; the scales
    /// never. Nothing is added unless the whole template was read.
    int LoadTemplate(ZkStream* stream);
    /// Count, then each element's own object in list order.
    static int SaveElementList(const SightElementList& list, ZkStream* stream);
    /// Measuring elements: tags 2306-2433 (line, angle) and 1801-1929 (area) with a class; each
    /// is bound to the sight's units and recalculated.
    int LoadMeasureElements(ZkStream* stream);
    /// `rename` makes each name unique in its list (process templates).
    int LoadMarks(ZkStream* stream, bool rename);
    int LoadTools(ZkStream* stream, bool rename);

    CRobotSpaceMap& RobotMap() { return m_robotMap; }
    const CRobotSpaceMap& RobotMap() const { return m_robotMap; }

    // --- members the sight frame and the run set ---
    QString GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    /// Where inspection readings go (the script engine); borrowed, may be null.
    void SetReadingSink(SightReadingSink* sink) { m_readingSink = sink; }
    SightReadingSink* GetReadingSink() const { return m_readingSink; }
    int m_createAfterRuler = 1;  ///< copy of [SIGHT] dynamic_create_elem2
    int m_openAnalysis = 0;      ///< copy of [SIGHT] dynamic_create_analyze_win

private:
    SightElementList* ListFor(int listBit);
    const SightElementList* ListFor(int listBit) const;
    void Adopt(SightElementList& list, CUCObj* element);
    bool DestroyFromList(SightElementList& list, CUCObj* element);
    void PlaceInView(CUCObj* element);
    void BindUnitAndCalculate(CUCObj* element);
    void SendElementAdded(CUCObj* element);
    bool RefuseUnnamed(CUCObj* element, const QString& unique);
    void PostToNotify(int message, std::intptr_t lParam = 0);
    int LoadList(ZkStream* stream, int listBit, SightElementList* into);
    int LoadInto(ZkStream* stream, int listBit, bool rename);
    void AdoptRenamed(int listBit, SightElementList& read);
    int ReadSightName(ZkStream* stream, const QStringList& otherSightNames);
    int ReadFrame(ZkStream* stream, ZkImage* frameOut);
    int WriteFrame(ZkStream* stream);
    UniqueNameIndex* NameIndexFor(int listBit) const;
    void NoteNamed(int listBit, const CUCObj* element) const;

    bool ApplyTwoMarks(ZkImage image);
    bool ApplyOneTool(ZkImage image);
    /// Shot and inspect of one mark under the UI lock; true when it passed.
    bool InspectMark(CCaliber* mark, ZkImage image);
    void PostLogLine(int level, const QString& text);

    QString m_name;
    SightReadingSink* m_readingSink = nullptr;
    CCompensate2dParams m_compensation;
    std::vector<const CUCObj*> m_marksInspected;  ///< by this cycle's ApplyCompensation
    bool m_marksOnTop = true;
    bool m_marksHidden = false;
    SightElementList m_measures;
    SightElementList m_marks;
    SightElementList m_tools;
    SightElementList m_spare;
    CRobotSpaceMap m_robotMap;
    // naming indexes of the measuring, mark and tool lists (GUI thread), kept in step by the adds
    mutable std::array<UniqueNameIndex, 3> m_nameIndex;
    mutable std::array<bool, 3> m_nameIndexValid{};
};
