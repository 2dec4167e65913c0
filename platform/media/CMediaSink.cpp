// The video file sink over FFmpeg: MPEG-4 Part 2 in AVI, encoded on the sink's own thread.
#include "CMediaSink.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>

// Holds the FFmpeg objects, queue and thread of one file. Play builds it and publishes it only
// after the thread starts. Finish takes it back, joins the thread and lets it be destroyed, which
// closes the file.
struct CMediaSink::Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::thread thread;
    std::mutex mutex;  // guards queue, stop, failed, complete
    std::condition_variable wake;
    // Notified by the thread when it finds the queue empty before waiting; WaitUntilIdle waits on
    // it.
    std::condition_variable idle;
    // True while the thread handles a sample outside the lock, so an empty queue alone does not
    // mean the sample was written.
    bool busy = false;
    std::deque<std::unique_ptr<MqSample, void (*)(MqSample*)>> queue;
    // The sample whose time completed the file. Finish hands it out so Continue can start the next
    // file with it.
    std::unique_ptr<MqSample, void (*)(MqSample*)> crossing{nullptr, &mqDestroySample};  // completed the file
    bool stop = false;
    bool failed = false;
    bool complete = false;
    // fixed at Play
    int durationSeconds = 60;
    int fps = 25;
    // encoder thread only
    bool started = false;
    double firstTime = 0.0;
    std::int64_t lastPts = -1;

    // The FFmpeg free functions accept null, so an Encoder left half built by a failed Play is
    // freed here too.
    ~Encoder()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            // pb is set only once avio_open succeeded, so only an opened file is closed.
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

void CMediaObject::SetExceptionHandler(MediaExceptionProc onError, MediaExceptionProc onEvent, void* user)
{
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    m_onError = onError;
    m_onEvent = onEvent;
    m_user = user;
}

void CMediaObject::Raise(bool error, int code)
{
    MediaExceptionProc proc;
    void* user;
    {
        std::lock_guard<std::mutex> lock(m_handlerMutex);
        // Handler and user pointer are read as a pair under the lock, so a concurrent
        // SetExceptionHandler cannot mix old and new.
        proc = error ? m_onError : m_onEvent;
        user = m_user;
    }
    if (proc)
        proc(this, code, user);  // outside the lock: the handler may post or log
}

namespace {

// Writes every packet the encoder has ready; a negative code on a write failure.
int DrainPackets(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVPacket* packet)
{
    for (;;) {
        int ret = avcodec_receive_packet(codec, packet);
        // EAGAIN means the encoder wants more input and EOF follows a flush. Neither is an error,
        // so 0 is returned.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return 0;
        if (ret < 0)
            return ret;
        // Packets leave the codec in its 1/fps time base and are rescaled to the stream's time
        // base in case the muxer differs.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        ret = av_interleaved_write_frame(format, packet);
        if (ret >= 0) {
            avio_flush(format->pb);  // a failed write shows on the frame that crossed the limit
            ret = format->pb->error;
        }
        if (ret < 0)
            return ret;
    }
}

// 8 bits per pixel is taken as grayscale; anything else is read as 24-bit BGR.
AVPixelFormat SourceFormat(int bitCount) { return bitCount == 8 ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR24; }

}  // namespace

CMediaSink::CMediaSink() = default;

CMediaSink::~CMediaSink() { Stop(); }

void CMediaSink::SetDuration(int seconds) { m_durationSeconds = std::max(1, seconds); }
void CMediaSink::SetVideoBitRate(int bitsPerSecond) { m_bitRate = std::max(1, bitsPerSecond); }
void CMediaSink::SetImageSize(int width, int height)
{
    // Odd sizes lose their last column or row, with a floor of 16: 721 gives 720 and 10 gives 16.
    m_width = std::max(16, width & ~1);  // 4:2:0 needs even sizes
    m_height = std::max(16, height & ~1);
}
void CMediaSink::SetFrameRate(double fps)
{
    // Non-finite rates fall back to 25, and others round to the nearest integer: 29.97 gives 30.
    m_fps = std::isfinite(fps) ? std::clamp(static_cast<int>(std::lround(fps)), 1, 600) : 25;
}

bool CMediaSink::IsPlaying() const
{
    std::lock_guard<std::mutex> lock(m_playMutex);
    return m_encoder != nullptr;
}

int CMediaSink::Play(const char* path)
{
    // A sink already playing or an empty path gives EINVAL with nothing created.
    if (IsPlaying() || !path || !*path)
        return AVERROR(EINVAL);
    auto encoder = std::make_unique<Encoder>();
    // Each early return below drops the unique_ptr, and the Encoder destructor frees whatever had
    // been allocated.
    int ret = avformat_alloc_output_context2(&encoder->format, nullptr, "avi", path);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (ret < 0 || !codec)
        return ret < 0 ? ret : AVERROR_ENCODER_NOT_FOUND;
    encoder->stream = avformat_new_stream(encoder->format, nullptr);
    encoder->codec = avcodec_alloc_context3(codec);
    encoder->frame = av_frame_alloc();
    encoder->packet = av_packet_alloc();
    if (!encoder->stream || !encoder->codec || !encoder->frame || !encoder->packet)
        return AVERROR(ENOMEM);
    AVCodecContext* c = encoder->codec;
    c->width = m_width;
    c->height = m_height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // With a time base of 1/fps, pts counts frames, so the pts computed in Run is a frame index.
    c->time_base = AVRational{1, m_fps};
    c->framerate = AVRational{m_fps, 1};
    c->bit_rate = m_bitRate;
    // gop_size 12 keeps key frames at most 12 frames apart.
    c->gop_size = 12;
    c->thread_count = 1;  // one core per recording sight
    if (encoder->format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((ret = avcodec_open2(c, codec, nullptr)) < 0 ||
        (ret = avcodec_parameters_from_context(encoder->stream->codecpar, c)) < 0)
        return ret;
    encoder->stream->time_base = c->time_base;
    encoder->frame->format = c->pix_fmt;
    encoder->frame->width = c->width;
    encoder->frame->height = c->height;
    if ((ret = av_frame_get_buffer(encoder->frame, 0)) < 0 ||
        (ret = avio_open(&encoder->format->pb, path, AVIO_FLAG_WRITE)) < 0 ||
        (ret = avformat_write_header(encoder->format, nullptr)) < 0)
        return ret;  // the encoder frees what was made; a created file stays empty
    Encoder& e = *encoder;
    e.durationSeconds = m_durationSeconds;
    e.fps = m_fps;
    // The lambda holds a reference to the heap Encoder, which keeps its address when the
    // unique_ptr moves into m_encoder.
    e.thread = std::thread([this, &e] { Run(e); });
    // The thread runs before the pointer is published; Receive refuses samples until then.
    std::lock_guard<std::mutex> lock(m_playMutex);
    m_encoder = std::move(encoder);
    return 0;
}

bool CMediaSink::Receive(MqSample* sample)
{
    if (!sample)
        return false;
    // m_playMutex is held through the push, so Finish cannot take the encoder between the null
    // check and the enqueue.
    std::lock_guard<std::mutex> playLock(m_playMutex);  // Stop cannot take the encoder meanwhile
    if (!m_encoder)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_encoder->mutex);
        // Refusals leave the sample with the caller. The queue caps at kQueueLength, so with 8
        // samples waiting the next is refused.
        if (m_encoder->stop || m_encoder->failed || m_encoder->complete ||
            m_encoder->queue.size() >= static_cast<std::size_t>(kQueueLength))
            return false;
        // From here the queue owns the sample and frees it with mqDestroySample.
        m_encoder->queue.emplace_back(sample, &mqDestroySample);
    }
    m_encoder->wake.notify_one();
    return true;
}

void CMediaSink::Run(Encoder& e)
{
    try {
        for (;;) {
            std::unique_ptr<MqSample, void (*)(MqSample*)> sample(nullptr, &mqDestroySample);
            {
                std::unique_lock<std::mutex> lock(e.mutex);
                // busy is cleared and idle notified before waiting, so WaitUntilIdle wakes once
                // the last taken sample is done and nothing is queued.
                e.busy = false;
                if (e.queue.empty())
                    e.idle.notify_all();
                e.wake.wait(lock, [&] { return e.stop || !e.queue.empty(); });
                // After stop the loop keeps taking samples until the queue is empty, so Stop still
                // encodes what was queued.
                if (e.queue.empty())
                    return;  // stopped and drained
                sample = std::move(e.queue.front());
                e.queue.pop_front();
                e.busy = true;
                // After a failure or completion, samples are popped and freed without encoding
                // when the unique_ptr leaves the loop body.
                if (e.failed || e.complete)
                    continue;
            }
            if (!e.started) {
                e.started = true;
                // The first sample's time stamp is time zero of the file.
                e.firstTime = sample->timestamp;
            }
            const double offset = sample->timestamp - e.firstTime;
            // With a duration of 60 and a first time stamp of 10.0, a sample at 70.0 has offset 60
            // and completes the file. Later samples are skipped by the complete check, so the
            // event is raised once.
            if (offset >= e.durationSeconds) {
                {
                    std::lock_guard<std::mutex> lock(e.mutex);
                    e.complete = true;
                    e.crossing = std::move(sample);
                }
                Raise(false, kSegmentComplete);
                continue;
            }
            // Offsets map to frame slots: 1.03 s at 25 fps is 25.75, which rounds to frame 26.
            // Negative offsets clamp to slot 0.
            const std::int64_t pts = std::llround(std::max(0.0, offset) * e.fps);
            if (pts <= e.lastPts)
                continue;  // two samples in one slot of the timeline: the first one stands
            e.lastPts = pts;
            const MqVideoDesc& d = sample->desc;
            AVFrame* f = e.frame;
            // The encoder may still reference the frame's buffers; this gives the frame writable
            // buffers before they are overwritten.
            int ret = av_frame_make_writable(f);
            if (ret >= 0) {
                // black (limited range) everywhere, then the picture fitted into the middle
                std::memset(f->data[0], 16, static_cast<std::size_t>(f->linesize[0]) * f->height);
                std::memset(f->data[1], 128, static_cast<std::size_t>(f->linesize[1]) * (f->height / 2));
                std::memset(f->data[2], 128, static_cast<std::size_t>(f->linesize[2]) * (f->height / 2));
                // A 640 by 480 source into 720 by 576 scales by min(1.125, 1.2) = 1.125, giving
                // 720 by 540 placed at x 0 and y 18.
                const double scale = std::min(static_cast<double>(f->width) / d.width,
                                              static_cast<double>(f->height) / d.height);
                // Width and height are rounded down to even and kept within 2 and the frame size,
                // so the chroma planes get whole samples.
                const int w = std::clamp(static_cast<int>(d.width * scale) & ~1, 2, f->width);
                const int h = std::clamp(static_cast<int>(d.height * scale) & ~1, 2, f->height);
                // Even offsets make x / 2 and y / 2 the exact chroma positions.
                const int x = ((f->width - w) / 2) & ~1, y = ((f->height - h) / 2) & ~1;
                // The cached context is reused while the source size, format and target size stay
                // the same.
                e.scaler = sws_getCachedContext(e.scaler, d.width, d.height, SourceFormat(d.bitCount), w, h,
                                                AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
                std::uint8_t* target[4] = {f->data[0] + y * f->linesize[0] + x,
                                           f->data[1] + (y / 2) * f->linesize[1] + x / 2,
                                           f->data[2] + (y / 2) * f->linesize[2] + x / 2, nullptr};
                const std::uint8_t* source[4] = {sample->data.data(), nullptr, nullptr, nullptr};
                const int sourceStride[4] = {d.stride, 0, 0, 0};
                // sws_scale returns the height of the output slice, so a positive value means rows
                // were written. A null scaler counts as an error.
                ret = e.scaler ? sws_scale(e.scaler, source, sourceStride, 0, d.height, target, f->linesize) : -1;
                if (ret > 0) {
                    f->pts = pts;
                    ret = avcodec_send_frame(e.codec, f);
                    if (ret >= 0)
                        ret = DrainPackets(e.codec, e.format, e.stream, e.packet);
                }
            }
            // Any negative result marks the file failed and raises the error. Because failed
            // samples are skipped afterwards, this happens at most once per file.
            if (ret < 0) {
                {
                    std::lock_guard<std::mutex> lock(e.mutex);
                    e.failed = true;
                }
                Raise(true, ret);
            }
        }
    } catch (...) {
        // The thread body throws nothing out, so an exception never ends the process through
        // std::terminate; it only marks the file failed.
        std::lock_guard<std::mutex> lock(e.mutex);
        e.failed = true;  // the thread never lets an exception out
    }
}

// Stop discards the crossing sample that Continue would carry into the next file.
void CMediaSink::Stop() { mqDestroySample(Finish()); }

int CMediaSink::Continue(const char* path)
{
    // The crossing sample becomes the first of the new file, so its time stamp is the new time
    // zero. If Play fails or Receive refuses it, it is freed here.
    MqSample* crossing = Finish();
    const int result = Play(path);
    if (!crossing || (result == 0 && Receive(crossing)))
        return result;
    mqDestroySample(crossing);
    return result;
}

MqSample* CMediaSink::Finish()
{
    std::unique_ptr<Encoder> encoder;
    {
        std::lock_guard<std::mutex> lock(m_playMutex);
        // The pointer is taken under the lock first, so IsPlaying and Receive see the sink stopped
        // at once.
        encoder = std::move(m_encoder);
    }
    if (!encoder)
        return nullptr;
    Encoder& e = *encoder;
    {
        std::lock_guard<std::mutex> lock(e.mutex);
        e.stop = true;
    }
    e.wake.notify_one();
    // The thread is joined before the codec is flushed, since until then it may still be using the
    // codec and the file.
    if (e.thread.joinable())
        e.thread.join();
    // A null frame flushes the encoder, and its remaining packets are written before the trailer.
    if (avcodec_send_frame(e.codec, nullptr) >= 0)
        DrainPackets(e.codec, e.format, e.stream, e.packet);
    av_write_trailer(e.format);  // after a write failure this may fail too: the file so far stays
    // Ownership of the crossing sample goes to the caller. The Encoder is destroyed on return,
    // which closes the file.
    return e.crossing.release();
}

bool CMediaSink::WaitUntilIdle(int timeoutMs)
{
    std::lock_guard<std::mutex> playLock(m_playMutex);
    if (!m_encoder)
        return false;
    // m_playMutex stays held during the wait, so Finish and Receive on other threads block until
    // the wait ends.
    std::unique_lock<std::mutex> lock(m_encoder->mutex);
    return m_encoder->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return m_encoder->queue.empty() && !m_encoder->busy; });
}

int COutputPad::Pass(MqSample* sample, void*)
{
    // Returns 1 only when a sink is connected and took the sample.
    return m_sink && m_sink->Receive(sample) ? 1 : 0;
}
