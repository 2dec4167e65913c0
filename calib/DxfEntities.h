// DXF entities for the geometry of line-family and area-family measuring elements.
#pragma once

#include <string>

class CAreaCal;
class CCurveCal;
class DL_Dxf;
class DL_WriterA;

/// Where the entities go: the writer, its layer and the canvas height that turns y upward
/// (x as is, y as height - y, z 0). Coordinates stay in canvas pixels.
struct DxfTarget {
    DL_Dxf& dxf;
    DL_WriterA& writer;
    std::string layer;
    int canvasHeight = 0;
};

/// Writes the entities of a line-family element's cutting curve. Types it does not know, too few
/// values for the type, and counts that are not finite or do not fit an int write nothing.
void WriteDxfCurveElement(const CCurveCal& element, const DxfTarget& target);
/// Writes the entities of an area element's picking shape, under the same rules.
void WriteDxfAreaElement(const CAreaCal& element, const DxfTarget& target);

/// One LINE; points already in drawing coordinates.
void WriteDxfLine(const DxfTarget& target, double x1, double y1, double x2, double y2);
/// One ARC, angles in degrees counter-clockwise in drawing coordinates.
void WriteDxfArc(const DxfTarget& target, double cx, double cy, double radius, double angle1, double angle2);
void WriteDxfCircle(const DxfTarget& target, double cx, double cy, double radius);
