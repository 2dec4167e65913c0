// The sight frame's video recording: the sink, the record command, frames to the sink, segment files.
#include "CChildFrame.h"

#include "AppLog.h"
#include "AppMessages.h"
#include "CSightView.h"
#include "FileDialogSeam.h"
#include "RecordingPlan.h"
#include "Settings.h"

#include <QDateTime>

namespace {

// Profile section read for all the video settings below.
const QString kSight = QStringLiteral("SIGHT");
constexpr int kBitRate = 1700000;

// Reads video_file_duration from the SIGHT section with the caller's default. PrepareSink passes 1
// and recording passes 55.
int DurationMinutes(int defaultValue)
{
    return ProfileReadInt(kSight, QStringLiteral("video_file_duration"), defaultValue);
}

}  // namespace

// Must run before OnRecordVideo and RecordFrame, because both use m_sink or the pad connected
// here. The sink's callbacks get this frame as their user pointer.
void CChildFrame::PrepareSink()
{
    m_sink = std::make_unique<CMediaSink>();
    m_sink->SetDuration(SegmentSeconds(DurationMinutes(1)));
    m_sink->SetMode(2);
    m_sink->SetVideoBitRate(kBitRate);
    m_sink->SetExceptionHandler(&CChildFrame::OnSinkError, &CChildFrame::OnSinkEvent, this);
    ResetVideoDescEx(&m_videoDesc, 0x8018, 640, 480, 400000);
    m_pad.Connect(m_sink.get());
}

void CChildFrame::OnRecordVideo()
{
    // Recording is refused when the run mode is 0.
    if (m_runMode.load() == 0)
        return;
    // A second press stops recording. The flag is cleared before Stop.
    if (IsRecording()) {
        m_recording = false;  // the camera thread hands over no more samples
        m_sink->Stop();
        UpdatePixelBarText(2, false);
        return;
    }
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.fileName = QStringLiteral("%1%2.avi")
                           .arg(GetSightName(), QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss")));
    request.filter = QtFilterFromWindows(QStringLiteral("AVI文件(*.avi)|*.avi||"));
    request.defaultSuffix = QStringLiteral("avi");
    const FileDialogAnswer answer = AskFileDialog(request);
    if (!answer.Accepted())
        return;
    const QString path = WithAviSuffix(answer.path);
    // Each recording starts a new segment count and rereads the duration with a default of 55.
    m_segmentCount = 0;
    m_sink->SetDuration(SegmentSeconds(DurationMinutes(55)));
    const QSize size = RecordFrameSize(ProfileReadInt(kSight, QStringLiteral("video_file_resolution"), 0));
    m_sink->SetImageSize(size.width(), size.height());
    m_sink->SetFrameRate(FrameRate());
    // A non-zero result from Play means the sink did not open.
    if (m_sink->Play(path.toUtf8().constData()) != 0) {
        m_videoPath.clear();  // silently not recording
        return;
    }
    m_videoPath = path;
    m_view->SetPixelBarType(2);
    m_view->SetPixelBarText("正在录制...");
    // The flag is set last, once the sink is playing, so RecordFrame passes no sample before that.
    m_recording = true;
}

// Each sample gets the current AV time. A sample the pad does not take is destroyed here; a taken
// one belongs to the pad.
void CChildFrame::RecordFrame()
{
    if (!m_recording.load())
        return;
    MqSample* sample = m_image.CreateSample(m_videoDesc);
    if (!sample)
        return;
    mqSetSampleOptions(sample, GetAvTime(), nullptr, nullptr);
    if (!m_pad.IsConnected() || !m_pad.Pass(sample, nullptr))
        mqDestroySample(sample);  // not taken: never written
}

// Ignores callbacks from any other sink and posts rather than handles, so OnMediaNotify runs from
// the frame's message queue. wParam is 1 for errors and 0 for events.
void CChildFrame::OnSinkError(void* source, int code, void* user)
{
    auto* sight = static_cast<CChildFrame*>(user);
    if (sight && source == sight->m_sink.get())
        PostAppMessage(sight, MsgMediaNotify, 1, code);
}

// Same filtering as OnSinkError, but posts 0, so OnMediaNotify treats the code as an event.
void CChildFrame::OnSinkEvent(void* source, int code, void* user)
{
    auto* sight = static_cast<CChildFrame*>(user);
    if (sight && source == sight->m_sink.get())
        PostAppMessage(sight, MsgMediaNotify, 0, code);
}

// Any error, and any event other than a completed segment, stops an active recording; errors are
// also logged. A completed segment counts up and either continues into the next segment file or
// stops.
void CChildFrame::OnMediaNotify(std::intptr_t wParam, std::intptr_t lParam)
{
    if (wParam != 0 || lParam != CMediaSink::kSegmentComplete) {
        if (wParam != 0 && IsRecording())
            PostLog(-1, QStringLiteral("视频录制失败(%1)，文件路径:%2").arg(lParam).arg(m_videoPath));
        if (IsRecording())
            OnRecordVideo();
        return;
    }
    if (!IsRecording())
        return;
    const double maxHours = ProfileReadReal(kSight, QStringLiteral("max_video_record_time"), QStringLiteral("24.0"), 124);
    const int minutes = DurationMinutes(55);
    ++m_segmentCount;
    // StartsNextSegment decides from the maximum hours (default "24.0"), the segment count and the
    // segment minutes whether another segment fits.
    if (!StartsNextSegment(maxHours, m_segmentCount, minutes)) {
        OnRecordVideo();
        return;
    }
    m_sink->SetFrameRate(FrameRate());
    // Continue's path is built from the first file's path and the new segment count. A non-zero
    // result stops recording.
    if (m_sink->Continue(SegmentPath(m_videoPath, m_segmentCount).toUtf8().constData()) != 0)
        OnRecordVideo();
}
