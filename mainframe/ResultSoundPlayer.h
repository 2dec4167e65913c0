// Plays the result sounds on ALSA's default device and reports their end as a posted message.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

class QObject;
struct ca_context;

/// One sound at a time through libcanberra's ALSA driver. The end of a sound, whether finished,
/// failed or cancelled, posts MsgMediaNotify to the receiver (wParam 0 on success, 1 on failure,
/// lParam the library's code) from the library's thread. Thread: GUI, except the callback.
class ResultSoundPlayer {
public:
    /// `receiver` gets the end messages (borrowed; it must outlive the player).
    explicit ResultSoundPlayer(QObject* receiver);
    /// Destroys the context without posting anything.
    ~ResultSoundPlayer();
    ResultSoundPlayer(const ResultSoundPlayer&) = delete;
    ResultSoundPlayer& operator=(const ResultSoundPlayer&) = delete;

    /// Starts the file; 0 when it plays, else the library's error code (the context could not be
    /// made or opened, no device, a missing file).
    int Play(const QString& path);
    /// Ends the sound without posting its end.
    void Stop();

private:
    static void Finished(ca_context* context, std::uint32_t id, int code, void* user);

    ca_context* m_context = nullptr;
    QObject* m_receiver;
    std::atomic<std::uint32_t> m_current{0};  // the sound whose end is reported; 0: none
    std::uint32_t m_nextId = 1;
};
