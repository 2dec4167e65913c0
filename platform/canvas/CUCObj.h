// The canvas object: base of every tool, measuring element, mark and view overlay.
#pragma once

#include "ZkImage.h"
#include "ZkTypes.h"

#include <string>
#include <vector>

class CDelegate;
class ZkPainter;
class ZkReadings;
class ZkStream;
struct ZkParamInfo;

/// Style bits (`GetStyle`/`SetStyle`); the low byte is free for subclasses.
enum ZkObjStyle : int {
    ZOS_FIGURE_VALID = 0x02,  ///< a drawn figure is large enough to be taken (rulers)
    ZOS_ROTATED = 0x20,       ///< the object is turned by `GetAngle`
    ZOS_LOCKED = 0x100,       ///< the object cannot be moved or reshaped on the canvas
};

/// Selection states (`GetSelectState`).
enum ZkSelectState : int { ZSS_NONE = 0, ZSS_SINGLE = 1, ZSS_MULTI = 2 };

/// A drawable object on a canvas with a kind (`GetSubclassType`), a name, a caption, a client
/// rectangle and drawing attributes. Geometry, hit-testing and measurement live here; drawing
/// goes through `ZkPainter`. Ownership: whoever created it (the sight) owns it; a delegate only
/// refers to it while it is on the display list, and a bound delegate must outlive the object
/// or take it off its list first. Thread: the UI thread, or any thread holding the delegate's
/// UI lock (inspection).
class CUCObj {
public:
    explicit CUCObj(int subclassType);
    virtual ~CUCObj();
    CUCObj& operator=(const CUCObj&) = delete;

    // --- virtual operations, in slot order ---
    /// Binds to a delegate, takes the name and the default shape (width or height below 1: the
    /// class's default size) at the canvas origin. Returns 1.
    virtual int Create(CDelegate* delegate, const char* name, int width, int height);
    /// Releases what the object holds besides its settings; called before delete.
    virtual void Destroy(int flags);
    /// Writes (`read` 0) or reads (`read` 1) the object as one tagged object whose tag is the
    /// kind. Non-zero on success; a failed read leaves the object usable but incomplete.
    virtual int Serialize(ZkStream* stream, int read);
    /// Draws on `delegate` from now on (null unbinds). Overrides must call this base. A
    /// delegate that is destroyed first unbinds its objects, so none keeps a dangling pointer.
    virtual void BindDelegate(CDelegate* delegate);
    virtual void SetClientRect(int x, int y, int width, int height);
    virtual __zk_rect GetClientRect() const;
    virtual void SetVisible(int visible);
    virtual void SetLineWidth(int width);
    virtual void SetLineType(int type);
    virtual void SetBorderColor(__zk_rgba_ color);
    virtual void SetBodyColor(__zk_rgba_ color);
    /// Moves the whole geometry by (dx, dy) canvas pixels.
    virtual void Move(int dx, int dy);
    /// Moves by a fractional offset; geometry held in fractions keeps it, integer geometry rounds.
    void Move(double dx, double dy);
    /// Bounding rectangle of the current (possibly aligned) geometry.
    virtual __zk_rect GetCurRect() const;
    /// Starts an alignment: an aligned object first returns to its unaligned geometry, an
    /// unaligned one remembers it. `EndAlign` without an `Offset` or `Unbias` in between leaves
    /// the object unaligned.
    virtual void BeginAlign();
    virtual void Offset(double dx, double dy, int flags);
    /// Turns the geometry by `angle` degrees (sense of `zkGetNormalAngle`) about (cx, cy).
    virtual void Unbias(double cx, double cy, double angle);
    virtual void EndAlign(int flags);
    /// Hands the object the image to inspect next; borrowed until the next `Shot` or `Destroy`.
    virtual void Shot(ZkImage image);
    /// Inspects the shot image: 1 passed, 0 failed (with `*error` set when given). The base
    /// class cannot inspect and fails with -8 (unsupported).
    virtual int Inspect(int* error);
    /// The reading record; never null.
    virtual const ZkReadings* GetResult();

    // --- further virtual operations ---
    /// A complete, independent copy of the same kind and name, bound to `delegate` (may be
    /// null) and not selected.
    virtual CUCObj* Clone(CDelegate* delegate) const = 0;
    /// Draws the object (called by `Show` only while visible).
    virtual void Draw(ZkPainter& painter) const;
    /// -1 outside, 0 on the body, k > 0 on handle k - 1; `margin` in canvas pixels.
    virtual int HitTest(__zk_point_f64_ point, double margin) const;
    virtual int GetHandleCount() const;
    virtual __zk_point_f64_ GetHandlePos(int index) const;
    /// Drags handle `index` to a canvas point.
    virtual void MoveHandle(int index, __zk_point_f64_ point);
    /// Settings for the generic options dialog; the base has none.
    virtual int GetParamCount() const;
    virtual bool GetParamInfo(int index, ZkParamInfo* info) const;
    /// Sets setting `index` (numbers in `value`, texts in `text`); false when refused.
    virtual bool SetParamValue(int index, double value, const std::string& text);

    // --- non-virtual operations ---
    int GetSubclassType() const { return m_subclassType; }
    const std::string& GetName() const { return m_name; }
    /// Refuses (false, name kept) a name longer than `kMaxObjectNameBytes`, which could not be read back.
    bool SetName(const std::string& name);
    const std::string& GetCaption() const { return m_caption; }
    /// Refuses a caption longer than `kMaxCaptionBytes`, as `SetName` does.
    bool SetCaption(const std::string& caption);
    /// Draws the object when visible; `showArg` is kept for callers and has no effect.
    void Show(ZkPainter* painter, int showArg) const;
    bool IsVisible() const { return m_visible; }
    bool IsCreated() const { return m_created; }
    int GetLineWidth() const { return m_lineWidth; }
    int GetLineType() const { return m_lineType; }
    __zk_rgba_ GetBorderColor() const { return m_borderColor; }
    __zk_rgba_ GetBodyColor() const { return m_bodyColor; }
    /// Fill transparency 0 (opaque) to 255, applied on top of the body colour's alpha.
    void SetTransparence(int value);
    int GetTransparence() const { return m_transparence; }
    int GetStyle() const { return m_style; }
    void SetStyle(int style) { m_style = style; }
    int GetSelectState() const { return m_selectState; }
    void SetSelectState(int state) { m_selectState = state; }
    bool IsSelected() const { return m_selectState != ZSS_NONE; }
    bool IsAligned() const { return m_aligned; }
    double GetAngle() const { return m_angle; }
    CDelegate* GetDelegate() const { return m_delegate; }

protected:
    CUCObj(const CUCObj& other);
    /// Finishes a copy made by a subclass's `Clone`: binds it to `delegate`.
    static CUCObj* FinishClone(CUCObj* copy, CDelegate* delegate);
    /// Reads or writes what a subclass adds after the common fields; chain to the parent first.
    virtual int SerializeBody(ZkStream* stream, int read);
    /// Default size for `Create` (edge distances).
    virtual _zk_dim_ DefaultSize() const;
    /// Saves and restores the full geometry for alignment; subclasses with their own geometry
    /// extend both (call the parent too).
    virtual void SaveGeometry(std::vector<double>* out) const;
    virtual void RestoreGeometry(const std::vector<double>& in, std::size_t* pos);
    /// Applies an alignment step to the geometry (rectangle and angle in the base).
    virtual void TranslateGeometry(double dx, double dy);
    virtual void RotateGeometry(double cx, double cy, double angleDeg);
    /// Colour for fills with the transparency applied.
    __zk_rgba_ FillColor() const;

    std::string m_name;
    std::string m_caption;
    __zk_rect m_rect{0, 0, 100, 80};
    double m_angle = 0.0;  ///< degrees; used when ZOS_ROTATED is set
    bool m_visible = true;
    bool m_created = false;
    int m_lineWidth = 1;
    int m_lineType = 0;
    __zk_rgba_ m_borderColor{0, 255, 0, 0};
    __zk_rgba_ m_bodyColor{0, 0, 255, 0};
    int m_transparence = 0;
    int m_style = 0;
    int m_selectState = ZSS_NONE;
    CDelegate* m_delegate = nullptr;
    ZkImage m_shot = nullptr;  ///< borrowed; see Shot

private:
    friend class CDelegate;  // unbinds its objects when it goes first
    void SerializeCommon(ZkStream* stream, int read, bool* ok);
    int m_subclassType;
    bool m_aligned = false;
    bool m_alignTouched = false;
    std::vector<double> m_unaligned;
};
