// The six result pages' values, labels and status texts.
#include "ResultPageModel.h"

#include "CAppVarsManager.h"
#include "NumberText.h"

#include <cassert>

namespace {

constexpr std::uint32_t kGreen = 0x00FF00;  // COLORREF: blue in the high byte, red in the low one
constexpr std::uint32_t kRed = 0x0000FF;

const QString kCount = QStringLiteral("检测次数");

// These helpers are shadowed inside the constructor by its local lambdas of the same names.
std::string Text(const CAppVarsManager& vars, const char* name, int index) { return vars.GetValueText(name, index); }
int Int(const CAppVarsManager& vars, const char* name) { return NumberText::ParseInt(Text(vars, name, 0)); }
double Real(const CAppVarsManager& vars, const char* name) { return NumberText::ParseDouble(Text(vars, name, 0)); }

}  // namespace

ResultPageModel::ResultPageModel(int taskType) : m_type(taskType)
{
    // Count rows have an empty variable, so ApplyFieldNames never renames them.
    const auto Int = [](const QString& caption, const char* variable = "") {
        return Value{caption, variable, Value::Int, 0, 0.0, {}};
    };
    const auto Real = [](const QString& caption, const char* variable) {
        return Value{caption, variable, Value::Real, 0, 0.0, {}};
    };
    switch (taskType) {
    case 0: m_values = {Int(kCount)}; break;
    case 1:
        m_values = {Int(kCount), Int(QStringLiteral("合格数量")), Int(QStringLiteral("不合格数")),
                    Int(QStringLiteral("累计总数"))};
        break;
    case 2:
        m_values = {Int(kCount), Int(QStringLiteral("当  前  数"), "c"), Int(QStringLiteral("差       数"), "df"),
                    Int(QStringLiteral("累计总数"))};
        break;
    case 3:
        // All four measure rows name "m". ApplyFieldNames gives them indices 0 to 3 in row order.
        m_values = {Real(QStringLiteral("尺寸一"), "m"), Real(QStringLiteral("尺寸二"), "m"),
                    Real(QStringLiteral("尺寸三"), "m"), Real(QStringLiteral("尺寸四"), "m"), Int(kCount)};
        break;
    case 4:
        m_values = {Value{QStringLiteral("类型名称"), "dt", Value::Text, 0, 0.0, QStringLiteral("未知")},
                    Real(QStringLiteral("水平位置"), "x"), Real(QStringLiteral("垂直位置"), "y"), Int(kCount)};
        break;
    default:
        // In builds without asserts, any other type also gets the alignment layout.
        assert(taskType == 5);
        m_values = {Real(QStringLiteral("水平位置"), "x"), Real(QStringLiteral("垂直位置"), "y"),
                    Real(QStringLiteral("角度"), "ag"), Real(QStringLiteral("水平偏移"), "ox"),
                    Real(QStringLiteral("垂直偏移"), "oy"), Int(kCount)};
        break;
    }
}

// Types 0 to 2 keep the count in row 0; types 3 to 5 keep it in the last row. Type 5 has six rows,
// so its count row is 5.
int ResultPageModel::CountRow() const { return m_type == 0 || m_type == 1 || m_type == 2 ? 0 : static_cast<int>(m_values.size()) - 1; }

int ResultPageModel::InspectionCount() const { return m_values[static_cast<std::size_t>(CountRow())].intValue; }

void ResultPageModel::SetStatus(const QString& status)
{
    m_status = status;
    m_hasStatus = true;
}

void ResultPageModel::SetConfiguredTextColour(std::uint32_t colour) { m_textColour = colour; }

// This sets only the status text; the values stay at the constructor's zeros.
void ResultPageModel::InitDialog()
{
    switch (m_type) {
    case 0:
    case 1: SetStatus(QStringLiteral("待机")); break;
    case 2: break;  // the label keeps its own first text
    case 4: SetStatus(QStringLiteral("-1")); break;
    default: SetStatus(QStringLiteral("未知")); break;
    }
}

void ResultPageModel::ResetValues(bool inspecting)
{
    for (int row = 0; row < static_cast<int>(m_values.size()); ++row) {
        // On every other page the count row is zeroed with the rest.
        if (m_type == 3 && row == CountRow())
            continue;  // the measure page keeps the last run's count until the first result
        Value& v = At(row);
        v.intValue = 0;
        v.realValue = 0.0;
        if (v.kind == Value::Text)
            v.text = QStringLiteral("未知");
    }
    if (!inspecting)
        return;
    // Indexed by task type, so each page has its own "running" text.
    static const char* const kStatus[] = {"正在测量", "正常", "正常", "正在检测", "正在检测", "正在检测"};
    SetStatus(QString::fromUtf8(kStatus[m_type]));
}

void ResultPageModel::ShowInspecting()
{
    // The quality page's configured colour is saved before verdicts start recolouring it, and
    // ShowIdle restores it.
    if (m_type == 1)
        m_savedColour = m_textColour;
    ResetValues(true);
}

void ResultPageModel::ShowStandby()
{
    ResetValues(false);
    SetStatus(QStringLiteral("待机"));
}

void ResultPageModel::ShowIdle()
{
    SetStatus(QStringLiteral("待机"));
    if (m_type == 1)
        m_textColour = m_savedColour;  // the last verdict's green or red ends with the run
}

void ResultPageModel::UndoResult(const CAppVarsManager& vars)
{
    assert(vars.GetCategory() == m_type);
    (void)vars;
    // Only the count row is decremented. The quality page's pass, fail and total rows keep the
    // undone result.
    At(CountRow()).intValue -= 1;
    SetStatus(QStringLiteral("撤销"));
}

void ResultPageModel::UpdateResult(int count, const CAppVarsManager& vars)
{
    assert(vars.GetCategory() == m_type);
    // The count comes from the pane's running count, not from the store.
    At(CountRow()).intValue = count;
    switch (m_type) {
    case 0: SetStatus(QStringLiteral("正在测量")); break;
    case 1:
        // A pass adds to row 1 and turns the text green. Anything other than exactly "true" adds
        // to row 2 and turns it red. Row 3 is always their sum.
        if (Text(vars, "good", -1) == "true") {
            At(1).intValue += 1;
            SetStatus(QString::fromStdString(vars.GetDisplayName("good", -1)));
            m_textColour = kGreen;
        } else {
            At(2).intValue += 1;
            SetStatus(QString::fromStdString(vars.GetDisplayName("ng", -1)));
            m_textColour = kRed;
        }
        At(3).intValue = At(1).intValue + At(2).intValue;
        break;
    case 2: {
        At(1).intValue = Int(vars, "c");
        const int difference = Int(vars, "df");
        At(2).intValue = difference;
        // A positive difference is reported as too many, a negative one as too few, and zero as
        // normal.
        SetStatus(difference > 0 ? QStringLiteral("过多") : difference < 0 ? QStringLiteral("不足") : QStringLiteral("正常"));
        // The total adds each result's current count. Results of 5 and then 3 give 8.
        At(3).intValue += At(1).intValue;
        break;
    }
    case 3:
        for (int i = 0; i < 4; ++i)
            At(i).realValue = NumberText::ParseDouble(Text(vars, "m", i));
        SetStatus(QStringLiteral("正在检测"));
        break;
    case 4:
        // The serial number is shown zero-padded to seven digits, so 42 becomes "0000042".
        SetStatus(QString::asprintf("%07d", Int(vars, "sn")));
        At(0).text = QString::fromStdString(Text(vars, "dt", 0));
        At(1).realValue = Real(vars, "x");
        At(2).realValue = Real(vars, "y");
        break;
    default:
        SetStatus(Text(vars, "result", -1) == "true" ? QStringLiteral("有效") : QStringLiteral("无效"));
        // Rows 0 to 4 read the variables named in the constructor (x, y, ag, ox, oy); row 5 is the
        // count.
        for (int i = 0; i < 5; ++i)
            At(i).realValue = Real(vars, At(i).variable.c_str());
        break;
    }
}

void ResultPageModel::ApplyFieldNames(const CAppVarsManager& vars)
{
    int measureIndex = 0;
    for (Value& v : m_values) {
        if (v.variable.empty())
            continue;
        // Only the measure page gives its rows increasing indices; every other page reads index 0.
        const int index = m_type == 3 ? measureIndex++ : 0;
        v.caption = QString::fromStdString(vars.GetDisplayName(v.variable, index));
    }
}

bool ResultPageModel::ReloadFieldNames(const std::string& varsPath)
{
    CAppVarsManager store;
    // A failed open leaves every caption as it was.
    if (!store.Open(varsPath, m_type))
        return false;
    ApplyFieldNames(store);
    store.Close();
    return true;
}

std::vector<ResultPageField> ResultPageModel::Fields() const
{
    std::vector<ResultPageField> fields;
    for (const Value& v : m_values) {
        QString value;
        switch (v.kind) {
        case Value::Int: value = QString::number(v.intValue); break;
        // "%.15g" gives the C-locale text the field description promises.
        case Value::Real: value = QString::fromStdString(NumberText::FormatDouble("%.15g", v.realValue)); break;
        case Value::Text: value = v.text; break;
        }
        fields.push_back({v.caption, value});
    }
    return fields;
}
