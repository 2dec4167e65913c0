// The delegate base: window binding, refresh requests and the default handlers.
#include "CDelegate.h"
#include "CUCObj.h"
#include "ZkCanvasHost.h"

#include <algorithm>

CDelegate::CDelegate() = default;
// Clears the back-pointer of each bound object so none of them refers to this delegate after it is
// gone.
CDelegate::~CDelegate()
{
    for (CUCObj* object : m_bound)
        object->m_delegate = nullptr;
}

// Null and objects already listed are ignored, so each object appears at most once.
void CDelegate::AttachObject(CUCObj* object)
{
    if (object && std::find(m_bound.begin(), m_bound.end(), object) == m_bound.end())
        m_bound.push_back(object);
}

void CDelegate::DetachObject(CUCObj* object)
{
    // Removes every entry for the object; an object that is not listed changes nothing.
    m_bound.erase(std::remove(m_bound.begin(), m_bound.end(), object), m_bound.end());
}

int CDelegate::Initialize() { return 1; }
void CDelegate::Finalize() {}

// The type is ignored; before Create or after Destroy there is no host and nothing repaints.
void CDelegate::Refresh(int /*type*/)
{
    if (m_host)
        m_host->RequestRepaint();
}

void CDelegate::SetDesignMode(int mode, int redraw)
{
    m_designMode = mode;
    if (redraw)
        Refresh(ZRF_FULL);
}

int CDelegate::EventProc(CUCObj*, int, std::intptr_t, std::intptr_t) { return 0; }

// Window, host and name are stored before Initialize runs, so Initialize can already use them;
// width, height and rect are not used here.
int CDelegate::Create(QObject* window, ZkCanvasHost* host, const char* name, int /*width*/, int /*height*/,
                      const __zk_rect& /*rect*/)
{
    m_window = window;
    m_host = host;
    m_canvasName = name ? name : "";
    m_created = true;
    return Initialize();
}

int CDelegate::CreateEx(QObject* window, ZkCanvasHost* host, const char* name, int width, int height,
                        const __zk_rect& rect, int /*flags*/)
{
    return Create(window, host, name, width, height, rect);
}

// Finalize runs while the window and host are still bound, and both are cleared afterwards.
void CDelegate::Destroy()
{
    Finalize();
    m_window = nullptr;
    m_host = nullptr;
    m_created = false;
}

int CDelegate::MsgProc(const ZkInputEvent&, int* result)
{
    if (result)
        *result = 0;
    return 0;
}

void CDelegate::Render(ZkPainter&) {}
void CDelegate::ForgetUC(CUCObj*) {}
