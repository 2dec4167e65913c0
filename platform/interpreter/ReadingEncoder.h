// Lua table fields for a tool's readings, shared by the script file and the live state.
#pragma once

#include <string>

class ReadingRecordView;

namespace ReadingEncoder {

/// One line per reading, `\t\t ["tag"]={ e1, e2, },\n`, each element a Lua literal or a small
/// table (colour {red,green,blue}, size {cx,cy}, point {x,y}, line {x1,y1,x2,y2},
/// rect {left,top,right,bottom}, ellipse {v1,v2,v3,v4}). Tags and texts are escaped literals.
std::string Fields(const ReadingRecordView& readings);

}  // namespace ReadingEncoder
