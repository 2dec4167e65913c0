// The CEdgeFit tool base: locates its pattern by fitted edges; the tracing tool follows it.
#pragma once

#include "CMatchCal.h"
#include "CVisionTool.h"

/// Base of the tool that locates its pattern by fitted edges; the tracing tool follows it from frame to
/// frame; holds its settings. Thread: as `CUCObj`.
class CEdgeFit : public CVisionTool<CMatchCal> {
public:
    explicit CEdgeFit(int subclassType);

protected:
    CEdgeFit(const CEdgeFit& other) = default;
};
