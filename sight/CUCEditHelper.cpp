// The element clipboards: clones stored by copy and cut and handed out by paste.
#include "CUCEditHelper.h"

#include "CUCObj.h"
#include "VisionToolKindTable.h"

#include <cassert>

CUCEditHelper::CUCEditHelper() = default;

CUCEditHelper::~CUCEditHelper() { Clear(); }

void CUCEditHelper::Clear()
{
    // Each clone is destroyed before clear deletes it through its owning pointer.
    for (auto& clone : m_list)
        clone->Destroy(0);
    m_list.clear();
}

void CUCEditHelper::BeginOperation(int op)
{
    m_operation = op;
    // A paste (2) keeps the stored clones, so copied content can be pasted again and again.
    if (op == 0 || op == 1)
        Clear();
}

void CUCEditHelper::AddClone(CUCObj* element)
{
    assert(element);
    // In builds without asserts, a null element, or a call outside a copy or cut, is ignored.
    if (!element || (m_operation != 0 && m_operation != 1))
        return;
    CUCObj* copy = element->Clone(nullptr);
    assert(copy);
    if (!copy)
        return;
    // Stored deselected, so the pasted copies do not arrive selected.
    copy->SetSelectState(0);
    m_list.emplace_back(copy);
}

CUCObj* CUCEditHelper::GetCloneAt(int index) const
{
    // With content -1, for example after a cut has been pasted, every index gives null.
    if (index < 0 || index >= GetCount() || (m_content != 0 && m_content != 1))
        return nullptr;
    // Each call makes a new clone, so the stored element stays available for the next paste.
    return m_list[static_cast<std::size_t>(index)]->Clone(nullptr);
}

void CUCEditHelper::EndOperation()
{
    switch (m_operation) {
    case 0: m_content = 0; break;
    case 1: m_content = 1; break;
    case 2:
        // Cut content is pasted once and then emptied; a paste of copied content changes nothing.
        if (m_content == 1) {
            Clear();
            m_content = -1;
        }
        break;
    default: break;
    }
    // From now on AddClone ignores its calls until the next BeginOperation.
    m_operation = -1;
}

CUCEditHelper& ToolClipboard()
{
    // A function-local static, built on first use and destroyed at program exit.
    static CUCEditHelper clipboard;
    return clipboard;
}

CUCEditHelper& MarkClipboard()
{
    static CUCEditHelper clipboard;
    return clipboard;
}

CUCEditHelper& MeasureClipboard()
{
    static CUCEditHelper clipboard;
    return clipboard;
}

CUCEditHelper* ClipboardForKind(int kind)
{
    switch (ElementCategoryOf(kind)) {
    case EC_TOOL: return &ToolClipboard();
    case EC_MARK: return &MarkClipboard();
    case EC_MEASURE: return &MeasureClipboard();
    default: return nullptr;
    }
}

void ClearElementClipboards()
{
    // BeginOperation(0) clears the list, and EndOperation then sets content 0, leaving an empty
    // copied state.
    for (CUCEditHelper* clipboard : {&ToolClipboard(), &MarkClipboard(), &MeasureClipboard()}) {
        clipboard->BeginOperation(0);  // empties; the state goes to "copied nothing"
        clipboard->EndOperation();
    }
}
