// What the calculator and the query page need of the main window: modes, the active sight and the picker.
#pragma once

#include "ElementScriptComposer.h"
#include "ZkImage.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class ZkReadings;

/// One canvas object of the active sight's view, in display order.
struct ScriptCanvasObject {
    std::string name;                      ///< the object's name (UTF-8)
    int kind = 0;                          ///< its subclass kind
    const ZkReadings* readings = nullptr;  ///< its reading record, borrowed; null for objects without one
    bool visionTool = false;               ///< the kind is a vision tool's
};

/// The measuring elements' kinds: lines and angles 2305 to 2433, areas 1801 to 1929.
bool IsMeasuringObjectKind(int kind);
/// True for the objects whose readings a script sees: measuring elements and vision tools.
bool IsScriptElementObject(const ScriptCanvasObject& object);

/// Frees an image the host handed over.
struct ScriptImageRelease {
    void operator()(ZkImageRec* image) const { zkDestroyImage(image); }
};
using ScriptImage = std::unique_ptr<ZkImageRec, ScriptImageRelease>;

/// Implemented by the main window; the script pages hold it borrowed. Thread: GUI for every call.
/// The objects and records it gives stay valid until control returns to the event loop.
class ScriptPageHost {
public:
    virtual ~ScriptPageHost() = default;

    /// The main window's work mode (-5 inspection, -3 ROI analysis, -1 manual measuring, ...).
    virtual int WorkMode() const = 0;
    /// 0 idle, 1 monitor run, 2 inspection run.
    virtual int RunState() const = 0;

    /// Whether a sight is active (the MDI area's current sight).
    virtual bool HasActiveSight() const = 0;
    /// The active sight's canvas objects in display order; empty without one.
    virtual std::vector<ScriptCanvasObject> ActiveSightObjects() const = 0;
    /// A copy of the active sight's picture for a query: the ROI pick box's image while that box
    /// is shown, else the view's current frame; null without a sight or a frame.
    virtual ScriptImage ActiveSightImage() const = 0;
    /// Redraws the active sight's view fully; nothing without one.
    virtual void RefreshActiveSight() = 0;

    /// Runs the reading picker of the active sight modally. True and the picked "element.tag"
    /// when the user chose one; false (reading emptied) on Cancel or without an active sight.
    virtual bool PickReading(QString& reading) = 0;
};

/// The objects of `host`'s active sight that carry readings for a script, as the composer takes
/// them (name and record).
std::vector<ScriptElement> ActiveSightScriptElements(const ScriptPageHost& host);
