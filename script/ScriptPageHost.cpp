// The script pages' view of the active sight's objects.
#include "ScriptPageHost.h"

#include "ElementScriptComposer.h"

// Two closed ranges of kinds, 1801 to 1929 and 2305 to 2433.
bool IsMeasuringObjectKind(int kind) { return (kind >= 2305 && kind <= 2433) || (kind >= 1801 && kind <= 1929); }

bool IsScriptElementObject(const ScriptCanvasObject& object)
{
    return object.visionTool || IsMeasuringObjectKind(object.kind);
}

// Keeps the host's object order, copying the name and readings of each object that is a vision
// tool or a measuring kind.
std::vector<ScriptElement> ActiveSightScriptElements(const ScriptPageHost& host)
{
    std::vector<ScriptElement> elements;
    for (const ScriptCanvasObject& object : host.ActiveSightObjects())
        if (IsScriptElementObject(object))
            elements.push_back({object.name, object.readings});
    return elements;
}
