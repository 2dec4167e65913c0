// DXF drawings of a sight's measuring elements, R12 or 2000, written whole or not at all.
#include "DxfExport.h"

#include "CAreaCal.h"
#include "CCurveCal.h"
#include "CSightView.h"
#include "DxfEntities.h"
#include "MessageBoxSeam.h"
#include "SaveCopies.h"

#include <dxflib/dl_dxf.h>

#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Twenty-five names, matching the count given to tableLinetypes below; each is written with an
// empty description.
const char* const kLineTypes[] = {
    "BYBLOCK", "BYLAYER", "CONTINUOUS", "ACAD_ISO02W100", "ACAD_ISO03W100", "ACAD_ISO04W100", "ACAD_ISO05W100",
    "BORDER", "BORDER2", "BORDERX2", "CENTER", "CENTER2", "CENTERX2", "DASHDOT", "DASHDOT2", "DASHDOTX2",
    "DASHED", "DASHED2", "DASHEDX2", "DIVIDE", "DIVIDE2", "DIVIDEX2", "DOT", "DOT2", "DOTX2",
};
// Each is written as an empty block in the blocks section.
const char* const kBlocks[] = {"*Model_Space", "*Paper_Space", "*Paper_Space0", "myblock1", "myblock2"};
const char kLayer[] = "mainlayer";

void WriteHeader(DL_Dxf& dxf, DL_WriterA& dw)
{
    dxf.writeHeader(dw);
    dw.dxfString(9, "$INSUNITS");
    dw.dxfInt(70, 4);
    dw.dxfString(9, "$DIMEXE");
    dw.dxfReal(40, 1.25);
    dw.dxfString(9, "$TEXTSTYLE");
    dw.dxfString(7, "Standard");
    dw.dxfString(9, "$LIMMIN");
    dw.dxfReal(10, 0.0);
    dw.dxfReal(20, 0.0);
    dw.sectionEnd();
}

void WriteTables(DL_Dxf& dxf, DL_WriterA& dw)
{
    dw.sectionTables();
    dxf.writeVPort(dw);
    dw.tableLinetypes(25);
    for (const char* name : kLineTypes)
        dxf.writeLinetype(dw, DL_LinetypeData(name, "", 0, 0, 0.0));
    dw.tableEnd();
    // The count of 3 matches the three rows below; entities use the second, kLayer.
    dw.tableLayers(3);
    struct LayerRow { const char* name; int colour; };
    for (const LayerRow& row : {LayerRow{"0", 7}, LayerRow{kLayer, 1}, LayerRow{"anotherlayer", 250}})
        dxf.writeLayer(dw, DL_LayerData(row.name, 0), DL_Attributes("", row.colour, 100, "CONTINUOUS", 1.0));
    dw.tableEnd();
    dw.tableStyle(1);
    dxf.writeStyle(dw, DL_StyleData("standard", 0, 2.5, 1.0, 0.0, 0, 2.5, "txt", ""));
    dw.tableEnd();
    dxf.writeView(dw);
    dxf.writeUcs(dw);
    dw.tableAppid(1);
    dw.tableAppidEntry(0x12);
    dw.dxfString(2, "ACAD");
    dw.dxfInt(70, 0);
    dw.tableEnd();
    dxf.writeDimStyle(dw, 1.0, 1.0, 1.0, 1.0, 1.0);
    dxf.writeBlockRecord(dw);
    dxf.writeBlockRecord(dw, "myblock1");
    dxf.writeBlockRecord(dw, "myblock2");
    dw.tableEnd();
    dw.sectionEnd();
}

void WriteBlocks(DL_Dxf& dxf, DL_WriterA& dw)
{
    dw.sectionBlocks();
    for (const char* name : kBlocks) {
        dxf.writeBlock(dw, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(dw, name);
    }
    dw.sectionEnd();
}

void WriteEntities(DL_Dxf& dxf, DL_WriterA& dw, const std::vector<const CUCObj*>& elements, int canvasHeight)
{
    dw.sectionEntities();
    const DxfTarget target{dxf, dw, kLayer, canvasHeight};
    for (const CUCObj* element : elements) {
        // A null element counts as kind 0 and is skipped; the casts also skip an element whose
        // kind and class disagree.
        const int kind = element ? element->GetSubclassType() : 0;
        if (kind >= 2305 && kind <= 2384) {
            if (const auto* curve = dynamic_cast<const CCurveCal*>(element))
                WriteDxfCurveElement(*curve, target);
        } else if (kind >= 1801 && kind <= 1929) {
            if (const auto* area = dynamic_cast<const CAreaCal*>(element))
                WriteDxfAreaElement(*area, target);
        }
    }
    dw.sectionEnd();
}

// dxflib's writer reports only a failed open: a file that ends with the EOF group was written whole.
bool EndsWithEof(int fd)
{
    char tail[16] = {};
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // Reads the last 15 bytes at most, enough for the 6-byte group; it must sit at the very end,
    // so anything written after it fails the check.
    const off_t from = size > 15 ? size - 15 : 0;
    const ssize_t got = ::pread(fd, tail, static_cast<std::size_t>(size - from), from);
    if (got <= 0)
        return false;
    const std::string text(tail, static_cast<std::size_t>(got));
    const auto at = text.rfind("0\nEOF\n");
    return at != std::string::npos && at + 6 == text.size();
}

struct TempFile {
    std::string name;
    int fd = -1;
    bool keep = false;
    // Closes the descriptor and removes the temporary name on every early return; keep is set only
    // after the rename.
    ~TempFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!keep && !name.empty())
            ::unlink(name.c_str());
    }
};

void SyncFolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    // "out/a.dxf" gives "out", "/a.dxf" gives "/" and a bare "a.dxf" gives ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);  // best effort: the file's own data is already synced
        ::close(dir);
    }
}

// The new file's mode: the old file's, or 0666 less the umask.
mode_t NewFileMode(const std::string& path)
{
    struct stat old {};
    // An existing target passes on its permission bits, setuid, setgid and sticky included.
    if (::stat(path.c_str(), &old) == 0)
        return old.st_mode & 07777;
    // umask can only be read by setting it, so it is set to 0 and at once restored.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool WriteDxfDrawing(const std::string& path, DxfVersion version, const std::vector<const CUCObj*>& elements,
                     int canvasHeight)
{
    struct stat existing {};
    // A directory or other non-regular file at the path is refused before any copy is made.
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return false;
    DeleteStaleSaveCopies(path);
    TempFile temp;
    temp.fd = CreateSaveCopy(path, &temp.name);  // locked until it is renamed into place
    if (temp.fd < 0)
        return false;
    {
        // The scope ends the writer before the checks, so its output is closed out; an early
        // return here leaves the temporary file to TempFile.
        DL_Dxf dxf;
        std::unique_ptr<DL_WriterA> dw(dxf.out(temp.name.c_str(), version == DxfVersion::R12 ? DL_VERSION_R12
                                                                                               : DL_VERSION_2000));
        if (!dw)
            return false;
        WriteHeader(dxf, *dw);
        WriteTables(dxf, *dw);
        WriteBlocks(dxf, *dw);
        WriteEntities(dxf, *dw, elements, canvasHeight);
        dxf.writeObjects(*dw);
        dxf.writeObjectsEnd(*dw);
        dw->dxfEOF();
        dw->close();
    }
    // The check reads through the temporary file's own descriptor; the replaced file's mode is set
    // before the sync, so the renamed file is complete and keeps the old permissions.
    if (!EndsWithEof(temp.fd) || ::fchmod(temp.fd, NewFileMode(path)) != 0 || ::fsync(temp.fd) != 0)
        return false;
    // A failed rename leaves the old file in place and TempFile removes the new copy.
    if (::rename(temp.name.c_str(), path.c_str()) != 0)
        return false;
    temp.keep = true;
    // The directory sync follows the rename so the new name is recorded; its failure does not
    // change the result.
    SyncFolderOf(path);
    return true;
}

bool ExportSightDxf(const CSightView& view, const QString& path)
{
    DxfVersion version;
    // "plan.dxf2" selects 2000 and is written as "plan.dxf"; "plan.DXF1" is refused.
    if (path.endsWith(QLatin1String("dxf1")))
        version = DxfVersion::R12;
    else if (path.endsWith(QLatin1String("dxf2")))
        version = DxfVersion::R2000;
    else
        return false;
    const QString target = path.left(path.size() - 4) + QStringLiteral("dxf");
    if (QFileInfo::exists(target)
        && ShowMessage(QStringLiteral("文件已经存在，是否覆盖该文件?"), MsgButtons::YesNo, MsgIcon::Warning,
                       QStringLiteral("警告")) != MsgAnswer::Yes)
        return true;
    std::vector<const CUCObj*> elements;
    elements.reserve(view.GetMeasureList().size());
    // Pointers are borrowed from the sight's list, which must outlive the write.
    for (const auto& element : view.GetMeasureList())
        elements.push_back(element.get());
    return WriteDxfDrawing(target.toStdString(), version, elements, view.GetCanvasHeight());
}
