// The script pages' view of the active sight's objects.
#include "ScriptPageHost.h"

#include "ElementScriptComposer.h"
#include "SharedHelpers.h"

bool IsScriptElementObject(const ScriptCanvasObject& object)
{
    return object.visionTool || IsMeasuringElementKind(object.kind);
}

std::vector<ScriptElement> ActiveSightScriptElements(const ScriptPageHost& host)
{
    std::vector<ScriptElement> elements;
    for (const ScriptCanvasObject& object : host.ActiveSightObjects())
        if (IsScriptElementObject(object))
            elements.push_back({object.name, object.readings});
    return elements;
}
