// The trigger thread.
#include "TriggerThread.h"

#include <QtGlobal>

#include <system_error>

bool TriggerThread::Start(std::unique_ptr<TriggerSource> source, TriggerLink& link)
{
    // The earlier thread is joined first, so assigning m_thread never replaces a joinable thread,
    // which would call std::terminate.
    Join();
    m_source = std::move(source);
    // The raw pointer stays valid while the thread runs because Join resets m_source only after
    // the join.
    TriggerSource* body = m_source.get();
    try {
        m_thread = std::thread([body, &link]() noexcept {
            try {
                if (body)
                    body->Run(link);
            } catch (...) {
                qWarning("the trigger thread stopped on an error");
            }
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void TriggerThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
    m_source.reset();
}
