// The vision-tool factory: one class and one name prefix per kind of the tool table.
#include "ElementFactory.h"

#include "CBarcode2dKt.h"
#include "CBarcodeKt.h"
#include "CBarcodeScannerKt.h"
#include "CBlobExtractorKt.h"
#include "CCircleDetectKt.h"
#include "CColorBlobKt.h"
#include "CContourDefectKt.h"
#include "CCornerProbeKt.h"
#include "CDualDetectKt.h"
#include "CEasyColorKt.h"
#include "CEasyOcrKt.h"
#include "CEdgeDistanceKt.h"
#include "CEdgeFitKt.h"
#include "CFeatureMatchKt.h"
#include "CLineDetectKt.h"
#include "CLocaterE1Kt.h"
#include "CMultiDetectKt.h"
#include "CPartSpaceKt.h"
#include "CPatternFinderKt.h"
#include "CPatternLocaterKt.h"
#include "CShapeMatchKt.h"
#include "CSymmetryCheckKt.h"
#include "CTraceMatchKt.h"

namespace {

// Sets the name prefix and creates the tool with new; the caller owns the returned object.
template <class Tool>
CCaliber* Make(QString& prefix, const char* name)
{
    prefix = QString::fromLatin1(name);
    return new Tool();
}

}  // namespace

CCaliber* CreateVisionTool(int kind, QString& prefix)
{
    // The prefix is set first so it is defined even when the kind has no class and the result is
    // null.
    prefix = QStringLiteral("unknown");
    // The same 23 kinds as VisionToolKindTable, in its order; a kind added there without a case
    // here yields null on creation.
    switch (kind) {
    case 1126: return Make<CBarcodeKt>(prefix, "bc");
    case 1127: return Make<CBarcode2dKt>(prefix, "bc2d");
    case 1128: return Make<CBarcodeScannerKt>(prefix, "bcs");
    case 1894: return Make<CEasyColorKt>(prefix, "ecol");
    case 1382: return Make<CEdgeDistanceKt>(prefix, "edst");
    case 614: return Make<CDualDetectKt>(prefix, "dual");
    case 615: return Make<CPatternFinderKt>(prefix, "pfnd");
    case 616: return Make<CPatternLocaterKt>(prefix, "ploc");
    case 617: return Make<CMultiDetectKt>(prefix, "md");
    case 870: return Make<CEasyOcrKt>(prefix, "eocr");
    case 358: return Make<CBlobExtractorKt>(prefix, "blob");
    case 359: return Make<CColorBlobKt>(prefix, "cb");
    case 360: return Make<CContourDefectKt>(prefix, "cdef");
    case 1385: return Make<CCornerProbeKt>(prefix, "cpp");
    case 1387: return Make<CCircleDetectKt>(prefix, "cird");
    case 1386: return Make<CLineDetectKt>(prefix, "lind");
    case 618: return Make<CShapeMatchKt>(prefix, "smat");
    case 619: return Make<CFeatureMatchKt>(prefix, "fmat");
    case 1388: return Make<CPartSpaceKt>(prefix, "ps");
    case 1389: return Make<CSymmetryCheckKt>(prefix, "sc");
    case 620: return Make<CLocaterE1Kt>(prefix, "plex1");
    case 621: return Make<CEdgeFitKt>(prefix, "efpl");
    case 622: return Make<CTraceMatchKt>(prefix, "tm");
    default: return nullptr;
    }
}

// No kind yields a spare element, so the SL_SPARE list stays empty.
CUCObj* CreateSpareElement(int) { return nullptr; }
