// The line, angle, area and mark factories: one class per kind that has one.
#include "ElementFactory.h"

#include "AngleElements.h"
#include "AreaElements.h"
#include "LineElements.h"
#include "Marks.h"

CUCObj* CreateLineElement(int kind)
{
    // Each case returns a new object that the caller owns. Kinds in the load range without a case,
    // for example 2318, give null and fail the measure load.
    switch (kind) {
    case 2306: return new CFreeLine();
    case 2307: return new CHoriLine();
    case 2308: return new CVertLine();
    case 2309: return new CStarLine();
    case 2310: return new CRakeLine();
    case 2311: return new CPolyLine();
    case 2312: return new CPerpdLine();
    case 2313: return new CCrossLine();
    case 2314: return new CCoCircle();
    case 2315: return new CArcLine();
    case 2316: return new CCircleDist();
    case 2317: return new CPointAny();
    case 2386: return new CAngleAny();
    case 2387: return new CAngle2E();
    case 2388: return new CAngle1E();
    case 2389: return new CAngleArc();
    default: return nullptr;
    }
}

CUCObj* CreateAreaElement(int kind)
{
    // Kinds 1801, 1805, 1806 and 1811, and those from 1813 to 1851 and above 1858, have no case
    // and give null.
    switch (kind) {
    case 1802: return new CRectMv();
    case 1803: return new CSquare();
    case 1804: return new CTriangleEq();
    case 1807: return new CTriangle();
    case 1808: return new CRectAny();
    case 1809: return new CPolygon5E();
    case 1810: return new CPolygon6E();
    case 1812: return new CFreePolygon();
    case 1852: return new CCircle();
    case 1853: return new CCircle3P();
    case 1854: return new CCircle2P();
    case 1855: return new CSector();
    case 1856: return new CEllipse();
    case 1857: return new CAnnulus();
    case 1858: return new CRing();
    default: return nullptr;
    }
}

CUCObj* CreateMarkElement(int kind)
{
    // These are the same eight kinds MarkLabel names; any other kind gives null, so the mark list
    // fails to load.
    switch (kind) {
    case -4095: return new CMark();
    case -4094: return new CLabel();
    case -4093: return new CPicture();
    case -4085: return new CLine();
    case -4084: return new CZeroPos();
    case -4083: return new CReferPos();
    case -4073: return new CComment();
    case -4055: return new CShapeEx();
    default: return nullptr;
    }
}
