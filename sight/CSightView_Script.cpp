// The sight's script block (functions, mark and tool tables, sight table) and reading marks back.
#include "CSightView.h"

#include "CInterpreteZol.h"
#include "FormattedText.h"
#include "LuaLiteral.h"
#include "Marks.h"
#include "ScriptNames.h"
#include "SightHostFunctions.h"
#include "ToolAccess.h"
#include "ZkImage.h"
#include "ZkImageRec.h"

#include <lua.hpp>

#include <QStringList>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>
#include <string>

namespace {

// kZeroPos and kReferPos have no case in WriteMarkFields or ApplyMarkTable, so those marks get
// empty tables and are never changed.
enum MarkKind {
    kMark = -4095,
    kLabel = -4094,
    kPicture = -4093,
    kLine = -4085,
    kZeroPos = -4084,
    kReferPos = -4083,
    kComment = -4073,
    kShape = -4055,
};

// The fixed keys of the sight table; BlockNames seeds its field set with them, so an element named
// world or HANDLE is refused because its key would clash. The match is case sensitive.
const char* const kSightFields[] = {"HANDLE", "SCALE_X", "SCALE_Y", "world", "snapshot", "inspect",
                                    "ALIGN_OX", "ALIGN_OY", "ALIGN_CX", "ALIGN_CY", "ALIGN_ANGLE"};

template <typename... Args>
void Put(std::ostream& file, const char* format, Args... args)
{
    file << FormattedText(format, args...);
}

void PutColor(std::ostream& file, const char* lead, __zk_rgba_ c, const char* tail)
{
    file << lead;
    Put(file, "{red=%d, green=%d, blue=%d, alpha=%d}", c.red, c.green, c.blue, c.alpha);
    file << tail;
}

std::string Upper(std::string text)
{
    // The cast to unsigned char keeps bytes above 127 within the range toupper accepts; cam1 in
    // __cam1_HANDLE__ becomes CAM1.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Collects the names the block generates and says which one cannot stand.
class BlockNames {
public:
    // Registers the three function globals and the sight table's own global before any element, so
    // no element can take one of them.
    explicit BlockNames(const std::string& sight) : m_sight(sight)
    {
        m_fields.insert(std::begin(kSightFields), std::end(kSightFields));
        for (const char* suffix : {"world", "snapshot", "inspect"})
            AddGlobal("__" + sight + "_" + suffix);
        AddGlobal(sight);
    }
    void AddElement(const std::string& name, bool tool)
    {
        // An element name must be a Lua name and differ from the fixed fields and every earlier
        // element, as all become keys of one table. For sight cam, a tool edge adds __cam_edge,
        // __cam_edge_move and __cam_edge_inspect, so an earlier mark named edge_move clashes on
        // __cam_edge_move and is refused.
        if (!IsLuaName(name) || !m_fields.insert(name).second)
            Refuse(name);
        AddGlobal("__" + m_sight + "_" + name);
        if (tool) {
            AddGlobal("__" + m_sight + "_" + name + "_move");
            AddGlobal("__" + m_sight + "_" + name + "_inspect");
        }
    }
    const std::string& Refused() const { return m_refused; }
    std::vector<std::string> Globals() const { return m_globals; }

private:
    void AddGlobal(const std::string& name)
    {
        // A reserved or taken name is refused but still appended, so Globals is meaningful only
        // when Refused is empty.
        if (IsReservedScriptName(name) || !m_globalSet.insert(name).second)
            Refuse(name);
        m_globals.push_back(name);
    }
    void Refuse(const std::string& name)
    {
        // Keeps only the first refusal, so the error names the earliest conflict in the order
        // sight, marks, tools.
        if (m_refused.empty())
            m_refused = name;
    }

    std::string m_sight;
    std::set<std::string> m_fields;
    std::set<std::string> m_globalSet;
    std::vector<std::string> m_globals;
    std::string m_refused;
};

void WriteMarkFields(std::ostream& file, CInterpreteZol& engine, CUCObj* mark)
{
    // Writes the Lua entries a script may read and change, texts quoted as Lua literals and the
    // picture's image as an engine handle. The keys match those ApplyMarkTable reads, except that
    // a comment's fillcolor is read but never written, so it keeps its value unless a script sets
    // it.
    switch (mark->GetSubclassType()) {
    case kMark: {
        const __zk_point_ p = static_cast<CMark*>(mark)->GetCurPos();
        Put(file, "\t\tx=%d, y=%d, \n", p.x, p.y);
        PutColor(file, "\t\tcolor=", mark->GetBodyColor(), ", \n");
        break;
    }
    case kLabel:
        file << "\t\t text=" << LuaLiteral::Quote(mark->GetCaption()) << ", \n";
        PutColor(file, "\t\tcolor=", static_cast<CLabel*>(mark)->GetTextColor(), ", \n");
        break;
    case kPicture:
        Put(file, "\t\t image= %d, \n", engine.HandleFor<ZkImageRec>(static_cast<CPicture*>(mark)->GetImage()));
        break;
    case kLine: {
        auto* line = static_cast<CLine*>(mark);
        const __zk_point_ p0 = line->GetEndPoint(0), p1 = line->GetEndPoint(1);
        Put(file, "\t\t x1=%d, y1=%d, \n", p0.x, p0.y);
        Put(file, "\t\t x2=%d, y2=%d, \n", p1.x, p1.y);
        Put(file, "\t\t type=%d, \n", mark->GetLineType());
        Put(file, "\t\t arrow=%d, \n", line->GetEndMarks());
        PutColor(file, "\t\t  color=", mark->GetBodyColor(), ", \n");
        break;
    }
    case kComment:
        file << "\t\t text=" << LuaLiteral::Quote(mark->GetCaption()) << ", \n";
        PutColor(file, "\t\t color=", static_cast<CLabel*>(mark)->GetTextColor(), ", \n");
        Put(file, "\t\t borderwidth=%d, \n", mark->GetLineWidth());
        Put(file, "\t\t bordertype=%d, \n", mark->GetLineType());
        PutColor(file, "\t\t bordercolor=", mark->GetBorderColor(), ",\n");
        break;
    case kShape:
        Put(file, "\t\t type=%d, \n", static_cast<CShapeEx*>(mark)->GetShapeType());
        Put(file, "\t\t borderwidth=%d, \n", mark->GetLineWidth());
        Put(file, "\t\t bordertype=%d, \n", mark->GetLineType());
        PutColor(file, "\t\t fillcolor=", mark->GetBodyColor(), ", \n");
        PutColor(file, "\t\t bordercolor=", mark->GetBorderColor(), ", \n");
        break;
    default: break;  // the position marks carry nothing a script may change
    }
}

// Reads one key of a mark table; a key that does not read leaves `value` as it was.
class MarkTable {
public:
    MarkTable(CInterpreteZol& engine, const QString& table) : m_engine(engine), m_table(table) {}
    template <typename T>
    T Read(const char* key, T current) const
    {
        // value starts as current, so a key that GetVarVal does not read returns the present
        // setting, and a table holding only some keys changes only those.
        T value = current;
        return m_engine.GetVarVal(m_table, QString::fromLatin1(key), value) ? value : current;
    }
    std::string Text(const char* key, const std::string& current) const
    {
        QString value;
        return m_engine.GetVarVal(m_table, QString::fromLatin1(key), value) ? value.toStdString() : current;
    }

private:
    CInterpreteZol& m_engine;
    QString m_table;
};

// A script width of 12 becomes 9, and 0 becomes 1.
int BorderWidth(const MarkTable& t, int current) { return std::clamp(t.Read("borderwidth", current), 1, 9); }

ZkImage ResolveImage(CInterpreteZol& engine, int handle)
{
    // The handle is pushed for ResolveHandle and popped again to keep the stack balanced. A handle
    // of 0, which a missing image key reads as, gives null, leaving the picture unchanged.
    lua_State* L = engine.State();
    if (!L || handle == 0 || !lua_checkstack(L, 1))
        return nullptr;
    lua_pushinteger(L, handle);
    ZkImage image = CInterpreter::ResolveHandle<ZkImageRec>(L, -1);
    lua_pop(L, 1);
    return image;
}

void ApplyMarkTable(CInterpreteZol& engine, const MarkTable& t, CUCObj* mark)
{
    // The subclass type selects the static_cast. A mark's single color sets both body and border;
    // comments and shapes share the border code, and a shape rebuilds its mask after its type and
    // borders change.
    switch (mark->GetSubclassType()) {
    case kMark: {
        auto* m = static_cast<CMark*>(mark);
        const __zk_point_ p = m->GetCurPos();
        m->SetCurPos(t.Read("x", p.x), t.Read("y", p.y));
        const __zk_rgba_ color = t.Read("color", m->GetBodyColor());
        m->SetBodyColor(color);
        m->SetBorderColor(color);
        break;
    }
    case kLabel: {
        auto* label = static_cast<CLabel*>(mark);
        label->SetCaption(t.Text("text", label->GetCaption()));
        label->SetTextColor(t.Read("color", label->GetTextColor()));
        break;
    }
    case kPicture: {
        auto* picture = static_cast<CPicture*>(mark);
        ZkImage image = ResolveImage(engine, t.Read("image", 0));
        if (image && image != picture->GetImage())
            picture->SetImage(image);  // the picture keeps a copy of its own
        break;
    }
    case kLine: {
        auto* line = static_cast<CLine*>(mark);
        for (int end : {0, 1}) {
            const __zk_point_ p = line->GetEndPoint(end);
            const char* x = end == 0 ? "x1" : "x2";
            const char* y = end == 0 ? "y1" : "y2";
            line->SetEndPoint(end, t.Read(x, p.x), t.Read(y, p.y));
        }
        line->SetLineType(t.Read("type", line->GetLineType()));
        line->SetEndMarks(t.Read("arrow", line->GetEndMarks()));
        line->SetBodyColor(t.Read("color", line->GetBodyColor()));
        break;
    }
    case kComment:
    case kShape:
        if (mark->GetSubclassType() == kComment) {
            auto* comment = static_cast<CLabel*>(mark);
            comment->SetCaption(t.Text("text", comment->GetCaption()));
            comment->SetTextColor(t.Read("color", comment->GetTextColor()));
        } else {
            auto* shape = static_cast<CShapeEx*>(mark);
            shape->SetShapeType(t.Read("type", shape->GetShapeType()));
        }
        mark->SetLineWidth(BorderWidth(t, mark->GetLineWidth()));
        mark->SetLineType(t.Read("bordertype", mark->GetLineType()));
        mark->SetBodyColor(t.Read("fillcolor", mark->GetBodyColor()));
        mark->SetBorderColor(t.Read("bordercolor", mark->GetBorderColor()));
        if (mark->GetSubclassType() == kShape)
            static_cast<CShapeEx*>(mark)->UpdateMask(0);
        break;
    default: break;
    }
}

}  // namespace

QString CSightView::ScriptHandleName(const QString& sightName)
{
    // For a sight named cam1 this gives __CAM1_HANDLE__, the global the generated functions pass
    // to sight_world, sight_snapshot and sight_inspect.
    return QString::fromStdString(Upper("__" + sightName.toStdString() + "_HANDLE__"));
}

bool CSightView::CheckScriptNames(QString& error, std::vector<std::string>* globals) const
{
    // The sight name must be a Lua name before the elements are checked; the globals list is
    // filled only on success and only when asked for.
    const std::string s = m_name.toStdString();
    if (!IsLuaName(s)) {
        error = QStringLiteral("视场名称不能用于脚本: %1").arg(m_name);
        return false;
    }
    BlockNames names(s);
    for (const auto& mark : m_marks)
        names.AddElement(mark->GetName(), false);
    for (const auto& tool : m_tools)
        names.AddElement(tool->GetName(), true);
    if (!names.Refused().empty()) {
        error = QStringLiteral("视场%1的脚本名称无效或重复: %2").arg(m_name, QString::fromStdString(names.Refused()));
        return false;
    }
    if (globals)
        *globals = names.Globals();
    return true;
}

bool CSightView::ExportScript(std::ostream& file, CInterpreteZol& engine, QString& error)
{
    // Names are checked before anything is written, so a refused sight leaves the stream
    // untouched. The sight table comes last because a Lua table constructor reads globals such as
    // __cam_world as it runs, and any defined after it would be nil there.
    if (!CheckScriptNames(error, nullptr))
        return false;
    const std::string s = m_name.toStdString();
    const std::string h = ScriptHandleName(m_name).toStdString();
    const char* S = s.c_str();
    Put(file, "\n-- SIGHT OUTPUT (%s) \n", S);
    Put(file, "function __%s_world(ori_pt)  \n", S);
    Put(file, "\t\t    return sight_world(%s, ori_pt) \n", h.c_str());
    file << "end \n";
    Put(file, "function __%s_snapshot(file_path)  \n", S);
    Put(file, "\t\t   sight_snapshot(%s, file_path) \n", h.c_str());
    file << "end \n";
    Put(file, "function __%s_inspect()  \n", S);
    Put(file, "\t\t    return sight_inspect(%s) \n", h.c_str());
    file << "end \n";
    file << "--BEGIN READING SECTION  \n";
    for (const auto& mark : m_marks) {
        Put(file, "__%s_%s={ \n", S, mark->GetName().c_str());
        WriteMarkFields(file, engine, mark.get());
        file << "\t }  \n";
    }
    // Tool functions embed the numeric handles of the view and the tool rather than looking them
    // up by name.
    const int viewHandle = engine.HandleFor<CSightView>(this);
    for (const auto& tool : m_tools) {
        const char* N = tool->GetName().c_str();
        const int toolHandle = engine.HandleFor<CUCObj>(tool.get());
        Put(file, "function __%s_%s_move(dx, dy)\n", S, N);
        Put(file, "    caliber_move(%d, %d, dx, dy)\n", viewHandle, toolHandle);
        file << "end\n";
        Put(file, "function __%s_%s_inspect()\n", S, N);
        Put(file, "    caliber_inspect(%d, %d)\n", viewHandle, toolHandle);
        file << "end\n";
        Put(file, "__%s_%s={ \n", S, N);
        const __zk_rect r = tool->GetCurRect();
        Put(file, "\t\t left=%d,\n", r.left);
        Put(file, "\t\t top=%d,\n", r.top);
        Put(file, "\t\t right=%d,\n", r.right);
        Put(file, "\t\t bottom=%d,\n", r.bottom);
        // The angle is written only for tools with the ZOS_ROTATED style, otherwise 0.
        Put(file, "\t\t angle=%f,\n", (tool->GetStyle() & ZOS_ROTATED) ? tool->GetAngle() : 0.0);
        // the tool cuts a new image with every shot, so its handle names the tool, resolved when used
        Put(file, "\t\t image=%d,\n", HasToolImage(tool.get()) ? engine.HandleAs<ToolImageTag>(tool.get()) : 0);
        Put(file, "\t\t move=__%s_%s_move,\n", S, N);
        Put(file, "\t\t inspect=__%s_%s_inspect,\n", S, N);
        QString bankError;  // a tool without readings still gets its table
        // The tool's result is compiled into the open table; its error text is not used.
        engine.CompileBank(file, m_name, QString::fromStdString(tool->GetName()), tool->GetResult(), bankError);
        file << "\t }  \n";
    }
    file << "--END READING SECTION  \n";
    Put(file, "%s ={  \n", S);
    Put(file, "   HANDLE=%d,\n", viewHandle);
    Put(file, "   SCALE_X=%f, SCALE_Y=%f, \n", GetUE()->GetScale(0), GetUE()->GetScale(1));
    Put(file, "  world=__%s_world, \n", S);
    Put(file, "  snapshot=__%s_snapshot, \n", S);
    Put(file, "  inspect=__%s_inspect, \n", S);
    // The alignment fields always start at 0 in the generated table.
    Put(file, "   %s=0, %s=0, \n", "ALIGN_OX", "ALIGN_OY");
    Put(file, "   %s=0, %s=0, \n", "ALIGN_CX", "ALIGN_CY");
    Put(file, "   %s=0, \n", "ALIGN_ANGLE");
    // Each element is reachable as a field of the sight table under its own name, cam.edge
    // standing for __cam_edge.
    for (const SightElementList* list : {&m_marks, &m_tools})
        for (const auto& element : *list)
            Put(file, "   %s=__%s_%s,\n", element->GetName().c_str(), S, element->GetName().c_str());
    file << "}  \n\n";
    // The stream state is checked once at the end; after a failed write, later writes do nothing.
    if (!file) {
        error = QStringLiteral("视场%1脚本写入失败").arg(m_name);
        return false;
    }
    return true;
}

void CSightView::UpdateMarksFromScript(CInterpreteZol& engine)
{
    // Reads each mark's table back by its generated name __sight_mark and applies it under the UI
    // lock, one mark at a time; nothing happens while the engine is closed.
    if (!engine.IsOpen())
        return;
    for (const auto& mark : m_marks) {
        const MarkTable table(engine, QStringLiteral("__%1_%2").arg(m_name, QString::fromStdString(mark->GetName())));
        LockUI();
        ApplyMarkTable(engine, table, mark.get());
        UnlockUI();
    }
}
