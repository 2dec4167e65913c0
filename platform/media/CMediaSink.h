// The media graph's nodes: objects with exception handlers, the video file sink and the output pad.
#pragma once

#include "MediaSample.h"

#include <memory>
#include <mutex>

/// A handler of a media object's errors or events: (the object, a code, the user pointer). Runs on
/// the object's own thread; it must not call back into the object.
using MediaExceptionProc = void (*)(void* source, int code, void* user);

/// A node of the media graph. Thread: the owner's, unless a method says otherwise.
class CMediaObject {
public:
    virtual ~CMediaObject() = default;
    /// Installs the error and event handlers and their user pointer. Thread: any.
    void SetExceptionHandler(MediaExceptionProc onError, MediaExceptionProc onEvent, void* user);
    /// Starts the object on a target; 0 on success.
    virtual int Play(const char* target) = 0;
    /// Ends what Play started; nothing when stopped.
    virtual void Stop() = 0;

protected:
    /// Calls the error (`error`) or the event handler with a code, on the calling thread.
    void Raise(bool error, int code);

private:
    std::mutex m_handlerMutex;  // guards the three below
    MediaExceptionProc m_onError = nullptr;
    MediaExceptionProc m_onEvent = nullptr;
    void* m_user = nullptr;
};

/// The video file sink: encodes samples as MPEG-4 Part 2 into an AVI file on its own thread, from a
/// bounded queue. Samples go in at their time stamps on a fixed-rate timeline (the frame rate set
/// before Play, 1..600), so a file plays as long as it recorded. Each is scaled to the image size
/// keeping its aspect, centred on black. When a sample's time lies a duration past the file's
/// first, the file is complete: event 3 is raised once and later samples are dropped until Stop.
/// A write failure raises the error handler with a negative errno code (EFBIG for a full file
/// limit) and drops everything until Stop. Stop finishes the file so it plays.
class CMediaSink : public CMediaObject {
public:
    static constexpr int kSegmentComplete = 3;
    static constexpr int kQueueLength = 8;

    CMediaSink();
    ~CMediaSink() override;  ///< stops

    void SetDuration(int seconds);
    void SetVideoBitRate(int bitsPerSecond);
    void SetImageSize(int width, int height);
    void SetMode(int mode) { m_mode = mode; }
    /// Frames per second of the timeline of the next file; clamped to 1..600.
    void SetFrameRate(double fps);
    int Duration() const { return m_durationSeconds; }
    int ImageWidth() const { return m_width; }
    int ImageHeight() const { return m_height; }

    /// Creates the file and starts the encoder thread; 0 on success, a negative code otherwise
    /// (nothing is left running).
    int Play(const char* path) override;
    /// Encodes what is queued, writes the file's end and closes it; joins the thread.
    void Stop() override;
    /// After event 3: stops and plays the next file, which starts with the sample that completed
    /// the last one, so a segmented recording loses no frame. Play's result.
    int Continue(const char* path);
    bool IsPlaying() const;
    /// Queues a sample; true when it was taken (the sink owns it then). False when stopped, failed,
    /// complete or the queue is full (the caller keeps it). Thread: any.
    bool Receive(MqSample* sample);
    /// Waits until every queued sample has been handled (written or dropped); false on the timeout
    /// or when stopped. Thread: any but the sink's.
    bool WaitUntilIdle(int timeoutMs);

private:
    struct Encoder;
    void Run(Encoder& encoder);
    /// Stop's work; answers the sample that completed the file, if one did.
    MqSample* Finish();

    int m_durationSeconds = 60;
    int m_bitRate = 1700000;
    int m_width = 720;
    int m_height = 576;
    int m_mode = 0;
    int m_fps = 25;
    mutable std::mutex m_playMutex;  // guards m_encoder (the pointer) against Receive on other threads
    std::unique_ptr<Encoder> m_encoder;
};

/// A connection point of a node.
class CPad {
public:
    virtual ~CPad() = default;
    bool IsConnected() const { return m_sink != nullptr; }

protected:
    CMediaSink* m_sink = nullptr;
};

/// The output pad of a source node: hands samples to the connected sink. Thread: any for Pass.
class COutputPad : public CPad {
public:
    void Connect(CMediaSink* sink) { m_sink = sink; }
    /// Nonzero when the sink took the sample (it owns it then); 0 leaves it to the caller.
    int Pass(MqSample* sample, void* reserved);
};
