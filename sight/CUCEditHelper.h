// The element clipboard of one category: private clones of copied or cut canvas elements.
#pragma once

#include <memory>
#include <vector>

class CUCObj;

/// Holds clones of elements between a copy or cut and the pastes that follow. Stored clones belong
/// to no view (cloned without a delegate), so pasting stays safe after the source sight is gone.
/// Operations: -1 none, 0 copy, 1 cut, 2 paste; content: -1 nothing usable, 0 copied, 1 cut (pasted
/// once, then emptied). Thread: GUI.
class CUCEditHelper {
public:
    CUCEditHelper();
    ~CUCEditHelper();
    CUCEditHelper(const CUCEditHelper&) = delete;
    CUCEditHelper& operator=(const CUCEditHelper&) = delete;

    /// Destroys every stored clone; the content state stays.
    void Clear();
    /// Starts an operation; copy and cut empty the list first.
    void BeginOperation(int op);
    /// Stores a deselected clone of `element` during a copy or cut; ignored otherwise.
    void AddClone(CUCObj* element);
    /// A fresh clone of the stored element at `index`, owned by the caller; null out of range or
    /// while the content is not usable.
    CUCObj* GetCloneAt(int index) const;
    int GetCount() const { return static_cast<int>(m_list.size()); }
    bool IsEmpty() const { return GetCount() <= 0; }
    /// Ends the operation: copy sets content 0, cut 1, a paste of cut content empties the list.
    void EndOperation();
    int Operation() const { return m_operation; }
    int ContentState() const { return m_content; }

private:
    std::vector<std::unique_ptr<CUCObj>> m_list;
    int m_operation = -1;
    int m_content = -1;
};

/// The three program-wide clipboards: vision tools, marks and measuring elements.
CUCEditHelper& ToolClipboard();
CUCEditHelper& MarkClipboard();
CUCEditHelper& MeasureClipboard();
/// The clipboard of an element's category (by kind: tools, marks, measuring), or null.
CUCEditHelper* ClipboardForKind(int kind);
/// Empties all three; the application calls it before it goes, while the element classes still work.
void ClearElementClipboards();
