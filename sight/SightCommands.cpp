// The sight's command table: item, status and tooltip texts by command id.
#include "SightCommands.h"

// Each row holds the id, the menu text, the status text, the tooltip and a tool kind. A non-zero
// tool kind marks a tool-creation command for EvaluateSightCommand. Some rows have null status and
// tooltip texts, and the table ends with a row whose id is 0.
const SightCommandRow SightCommandTable[] = {
    {ID_VIEW_DEFAULT, "默认对齐", "默认视图", "默认视图", 0},
    {ID_VIEW_CENTER, "居中对齐", "居中显示", "居中显示", 0},
    {ID_VIEW_FILL_WINDOW, "填充窗口", "填充视图", "填充视图", 0},
    {ID_VIEW_ACTUAL_SIZE, "实际大小", "实际大小视图", "实际大小视图", 0},
    {ID_VIEW_ZOOM_IN, "放大(+)", "放大显示", "放大显示", 0},
    {ID_VIEW_ZOOM_OUT, "缩小(-)", "缩小显示", "缩小显示", 0},
    {ID_VIEW_TOGGLE_LOGO, "显示ZIK标识", nullptr, nullptr, 0},
    {ID_CENTER_SCALE_NONE, "无", "无中心刻度", "无中心刻度", 0},
    {ID_CENTER_SCALE_HORIZONTAL, "水平", "水平中心刻度", "水平中心刻度", 0},
    {ID_CENTER_SCALE_VERTICAL, "垂直", "垂直中心刻度", "垂直中心刻度", 0},
    {ID_CENTER_SCALE_BOTH, "全部", "全部中心刻度", "全部中心刻度", 0},
    // tool creation
    {33058, "双态检测", "双态检测算子", "双态检测算子", 614},
    {33059, "多态检测", "多态检测算子", "多态检测算子", 617},
    {33060, "模板定位", "模板定位算子", "模板定位算子", 616},
    {33061, "模板查找", "模板查找算子", "模板查找算子", 615},
    {33439, "亚像素定位", "旋转定位算子", "旋转定位算子", 620},
    {33438, "边缘定位", "边缘定位算子", "边缘定位算子", 621},
    {33314, "轮廓识别", "轮廓匹配算子", "轮廓匹配算子", 618},
    {33367, "跟踪定位", "跟踪定位算子", "跟踪定位算子", 622},
    {33465, "特征分类", "特征分类算子", "特征分类算子", 619},
    {33062, "常规", "物体提取算子", "物体提取算子", 358},
    {33157, "彩色", "彩色物体提取算子", "彩色物体提取算子", 359},
    {33158, "轮廓缺陷", "轮廓缺陷检测算子", "轮廓缺陷检测算子", 360},
    {33067, "边缘距离", "边缘距离测量算子", "边缘距离测量算子", 1382},
    {33289, "对称性测量", "对称性检测算子", "对称性检测算子", 1389},
    {33290, "阵列测量", "阵列测量算子", "阵列测量算子", 1388},
    {33291, "检测边缘点", "角点检测算子", "角点检测算子", 1385},
    {33315, "检测直线", "直线检测算子", "直线检测算子", 1386},
    {33316, "检测圆", "圆检测算子", "圆检测算子", 1387},
    {33065, "一维条码", "一维条码读取算子", "一维条码读取算子", 1126},
    {33066, "二维条码", "二维条码读取算子", "二维条码读取算子", 1127},
    {33468, "扫码器扫码", "扫码器扫码", "扫码器扫码", 1128},
    {33063, "颜色识别", "颜色识别算子", "颜色识别算子", 1894},
    {33064, "字符识别", "字符识别算子", "字符识别算子", 870},
    // marks (the sight frame's)
    {ID_MARK_POINT, "标记点", "添加点标记", "点标记", 0},
    {ID_MARK_ARROW, "箭头", "添加直线标记", "直线标记", 0},
    {ID_MARK_COMMENT, "注脚", "添加评注标记", "评注标记", 0},
    {ID_MARK_SHAPE, "图形", "添加形状标记", "形状标记", 0},
    {ID_MARK_TEXT, "文字", "添加文字标记", "文字标记", 0},
    {ID_MARK_PICTURE, "图片", "添加图片标记", "图片标记", 0},
    {ID_MARK_REFER_POS, "参考位置", "水平或垂直参考位置", "水平或垂直参考位置", 0},
    {ID_MARK_ZERO_POS, "零点位置", "零点位置", "零点位置", 0},
    // editing
    {ID_EDIT_COPY_ELEMENT, "复制", "复制当前选定控件", "复制控件", 0},
    {ID_EDIT_CUT_ELEMENT, "剪切", "剪切当前选定控件", "剪切控件", 0},
    {ID_EDIT_PASTE_ELEMENT, "粘贴", "粘贴控件", "粘贴控件", 0},
    {ID_EDIT_COPY_SIGHT_IMAGE, "拷贝视场图", "拷贝视场图到剪贴板", "拷贝视场图", 0},
    {ID_EDIT_DELETE_CURRENT, "删除当前", "删除当前选定控件", "删除控件", 0},
    {ID_EDIT_CLEAR_ALL, "清除所有", "删除所有控件", "删除所有", 0},
    {ID_EDIT_ARRAY_COPY, "阵列当前", "阵列控件", "以当前控件阵列新控件", 0},
    {ID_EDIT_BATCH, "批量处理", "批量处理控件", "批量处理", 0},
    {ID_EDIT_BRING_TO_TOP, "放置顶层", "当前选定控件上移顶层", "上移顶层", 0},
    {ID_EDIT_MOVE_UP, "移到上层", "当前选定控件上移", "上移", 0},
    {ID_EDIT_MOVE_DOWN, "移到下层", "当前选定控件下移", "下移", 0},
    {ID_EDIT_SEND_TO_BOTTOM, "放置底层", "当前选定控件下移底层", "下移底层", 0},
    {ID_EDIT_MARKS_TO_BOTTOM, "置底", "所有标记控件置底", "标记控件置底", 0},
    {ID_EDIT_HIDE_MARKS, "隐藏", "隐藏标记控件", "隐藏标记控件", 0},
    {ID_EDIT_NORMALIZE, "规范位置", "规范化控件位置", "控件位置", 0},
    {ID_EDIT_LOCK, "锁住编辑", "锁定编辑状态", "锁定编辑", 0},
    // units of manual measuring
    {ID_UNIT_PIXEL, "像素(pix)", "像素单位", "像素单位", 0},
    {ID_UNIT_MILLIMETRE, "毫米(mm)", "毫米单位", "毫米单位", 0},
    {ID_UNIT_INCH, "英寸(inch)", "英寸单位", "英寸单位", 0},
    {ID_UNIT_REFERENCE, "参考比例", "参考比例单位", "参考比例单位", 0},
    {ID_UNIT_OTHER, "其它...", "其它单位", "其它单位", 0},
    {0, nullptr, nullptr, nullptr, 0},
};

// A numeric range check, so it relies on the display ids lying between ID_VIEW_ACTUAL_SIZE and
// ID_VIEW_TOGGLE_LOGO; id 32806 is left out.
bool IsDisplayCommand(int id) { return id >= ID_VIEW_ACTUAL_SIZE && id <= ID_VIEW_TOGGLE_LOGO && id != 32806; }

const SightCommandRow* FindSightCommand(int id)
{
    // A linear scan that stops at the id-0 row, so id 0 is never found, and if an id appeared
    // twice the first row would win.
    for (const SightCommandRow* row = SightCommandTable; row->id; ++row)
        if (row->id == id)
            return row;
    return nullptr;
}
