// The result sounds through libcanberra.
#include "ResultSoundPlayer.h"

#include "AppMessages.h"

#include <canberra.h>

ResultSoundPlayer::ResultSoundPlayer(QObject* receiver) : m_receiver(receiver)
{
    if (ca_context_create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return;
    }
    ca_context_set_driver(m_context, "alsa");  // the plain default device; a sound server may own it
}

ResultSoundPlayer::~ResultSoundPlayer()
{
    m_current = 0;  // destroy runs the callbacks at once: they must find nothing to report
    if (m_context)
        ca_context_destroy(m_context);
}

int ResultSoundPlayer::Play(const QString& path)
{
    if (!m_context)
        return CA_ERROR_NOTAVAILABLE;
    ca_proplist* props = nullptr;
    if (ca_proplist_create(&props) != CA_SUCCESS)
        return CA_ERROR_OOM;
    ca_proplist_sets(props, CA_PROP_MEDIA_FILENAME, path.toLocal8Bit().constData());
    ca_proplist_sets(props, CA_PROP_CANBERRA_CACHE_CONTROL, "never");
    const std::uint32_t id = m_nextId++;
    m_current = id;
    const int code = ca_context_play_full(m_context, id, props, &ResultSoundPlayer::Finished, this);
    ca_proplist_destroy(props);
    if (code != CA_SUCCESS)
        m_current = 0;
    return code;
}

void ResultSoundPlayer::Stop()
{
    const std::uint32_t id = m_current.exchange(0);
    if (m_context && id != 0)
        ca_context_cancel(m_context, id);
}

void ResultSoundPlayer::Finished(ca_context*, std::uint32_t id, int code, void* user)
{
    auto* self = static_cast<ResultSoundPlayer*>(user);
    std::uint32_t expected = id;
    if (!self->m_current.compare_exchange_strong(expected, 0))
        return;  // stopped, replaced or being destroyed: nothing to report
    PostAppMessage(self->m_receiver, MsgMediaNotify, code == CA_SUCCESS ? 0 : 1, code);
}
