// DXF drawings of a sight's measuring elements, R12 or 2000, written whole or not at all.
#pragma once

#include <QString>

#include <string>
#include <vector>

class CSightView;
class CUCObj;

enum class DxfVersion { R12, R2000 };

/// Writes the drawing skeleton (header, tables, blocks) and one group of entities per element:
/// line-family kinds 2305-2384 and area kinds 1801-1929 on layer "mainlayer", other kinds
/// nothing. y is written as `canvasHeight` - y. The file is written under a temporary name in the
/// target's folder, checked to end with the EOF group, synced and renamed over `path`; false on
/// any failure, which keeps an old file byte for byte. Thread: any (the elements are only read).
bool WriteDxfDrawing(const std::string& path, DxfVersion version, const std::vector<const CUCObj*>& elements,
                     int canvasHeight);

/// The sight's export to `path`: the last four characters choose the version ("dxf1" R12,
/// "dxf2" 2000, case-sensitive) and become "dxf". An existing file is replaced only when the
/// operator answers Yes to "文件已经存在，是否覆盖该文件?". True when written or declined; false for
/// another extension or a failed write. Thread: GUI.
bool ExportSightDxf(const CSightView& view, const QString& path);
