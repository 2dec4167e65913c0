// The canvas-object tests.
#include "CanvasObjectHelpers.h"

#include "CUCObj.h"
#include "SharedHelpers.h"

bool IsMeasuringElement(const CUCObj* object)
{
    return object && IsMeasuringElementKind(object->GetSubclassType());
}

bool IsObjectNameUsed(const std::vector<const CUCObj*>& objects, const QString& name)
{
    // The name is converted to std::string once. Each object's name is then compared byte for
    // byte, and null entries are skipped.
    const std::string wanted = name.toStdString();
    for (const CUCObj* object : objects)
        if (object && object->GetName() == wanted)
            return true;
    return false;
}
