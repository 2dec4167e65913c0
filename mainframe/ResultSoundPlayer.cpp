// The result sounds through libcanberra.
#include "ResultSoundPlayer.h"

#include "AppMessages.h"

#include <canberra.h>

#include <map>
#include <mutex>

namespace {

// The sounds in flight and the receivers of their ends. The library calls back on its own thread
// (and synchronously from cancel, under its own lock); the registry's lock is never held while
// calling the library, so the two locks are always taken in that order.
struct SoundRegistry {
    std::mutex mutex;  // guards receivers, nextId
    std::map<std::uint32_t, QObject*> receivers;
    std::uint32_t nextId = 1;
};

SoundRegistry& Registry()
{
    static SoundRegistry* registry = new SoundRegistry;  // lives as long as the context below
    return *registry;
}

ca_context* SharedContext()
{
    static ca_context* context = [] {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS)
            return static_cast<ca_context*>(nullptr);
        ca_context_set_driver(c, "alsa");  // the plain default device; a sound server may own it
        return c;
    }();
    return context;
}

void Finished(ca_context*, std::uint32_t id, int code, void*)
{
    SoundRegistry& registry = Registry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    const auto it = registry.receivers.find(id);
    if (it == registry.receivers.end())
        return;  // stopped, or its player is gone
    PostAppMessage(it->second, MsgMediaNotify, code == CA_SUCCESS ? 0 : 1, code);
    registry.receivers.erase(it);
}

}  // namespace

ResultSoundPlayer::ResultSoundPlayer(QObject* receiver) : m_receiver(receiver) {}

ResultSoundPlayer::~ResultSoundPlayer() { Stop(); }

int ResultSoundPlayer::Play(const QString& path)
{
    ca_context* context = SharedContext();
    if (!context)
        return CA_ERROR_NOTAVAILABLE;
    ca_proplist* props = nullptr;
    if (ca_proplist_create(&props) != CA_SUCCESS)
        return CA_ERROR_OOM;
    ca_proplist_sets(props, CA_PROP_MEDIA_FILENAME, path.toLocal8Bit().constData());
    ca_proplist_sets(props, CA_PROP_CANBERRA_CACHE_CONTROL, "never");
    SoundRegistry& registry = Registry();
    std::uint32_t id = 0;
    {
        const std::lock_guard<std::mutex> lock(registry.mutex);
        id = registry.nextId++;
        registry.receivers[id] = m_receiver;
    }
    const int code = ca_context_play_full(context, id, props, &Finished, nullptr);
    ca_proplist_destroy(props);
    if (code != CA_SUCCESS) {
        const std::lock_guard<std::mutex> lock(registry.mutex);
        registry.receivers.erase(id);
        return code;
    }
    m_current = id;
    return code;
}

void ResultSoundPlayer::Stop()
{
    const std::uint32_t id = m_current;
    m_current = 0;
    if (id == 0)
        return;
    {
        SoundRegistry& registry = Registry();
        const std::lock_guard<std::mutex> lock(registry.mutex);
        registry.receivers.erase(id);
    }
    if (ca_context* context = SharedContext())
        ca_context_cancel(context, id);
}
