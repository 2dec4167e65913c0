// Plays the result sounds on ALSA's default device and reports their end as a posted message.
#pragma once

#include <QString>

#include <cstdint>

class QObject;

/// One sound at a time through libcanberra's ALSA driver. The end of a sound, finished or failed,
/// posts MsgMediaNotify to the receiver (wParam 0 on success, 1 on failure, lParam the library's
/// code) from the library's thread; a stopped sound and a destroyed player report nothing.
/// All players share one library context that lives as long as the program: destroying a context
/// unloads the driver while its playback thread may still be returning into it. Thread: GUI,
/// except the callback.
class ResultSoundPlayer {
public:
    /// `receiver` gets the end messages (borrowed; it must outlive the player).
    explicit ResultSoundPlayer(QObject* receiver);
    /// Stops its sound; no message is posted afterwards.
    ~ResultSoundPlayer();
    ResultSoundPlayer(const ResultSoundPlayer&) = delete;
    ResultSoundPlayer& operator=(const ResultSoundPlayer&) = delete;

    /// Starts the file; 0 when it plays, else the library's error code (no context, no device,
    /// a missing file).
    int Play(const QString& path);
    /// Ends the sound without posting its end.
    void Stop();

private:
    QObject* m_receiver;
    std::uint32_t m_current = 0;  // the sound this player started and has not stopped; 0: none
};
