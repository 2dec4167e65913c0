// Tests over canvas objects: which carry readings, and whether a name is taken.
#pragma once

#include <QString>

#include <vector>

class CUCObj;

/// True for the kinds of IsMeasuringElementKind; false for null. Thread: any.
bool IsMeasuringElement(const CUCObj* object);
/// True when one of `objects` has exactly that name (case-sensitive). A sight passes its measuring
/// elements, vision tools, marks and spare list in that order. Thread: GUI.
bool IsObjectNameUsed(const std::vector<const CUCObj*>& objects, const QString& name);
