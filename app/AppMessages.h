// The program's window messages: their numbers, and the posted event that carries one.
#pragma once

#include "TsanAnnotations.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdint>
#include <memory>

/// Message numbers as absolute values from WM_USER on; each is also the QEvent type that carries it.
enum AppMessage : int {
    MsgNewImageSight = 0x4DA,
    MsgSegObjectPicked = 0x5A8,
    MsgCameraSetupChanged = 0x611,
    MsgRulerNotify = 0x65F,
    MsgMediaNotify = 0x662,
    MsgVideoSourceEnded = 0x663,
    MsgSightElementsChanged = 0x66A,
    MsgReadingsChanged = 0x66B,
    MsgShowToolOptions = 0x66C,
    MsgInspectDone = 0x671,
    MsgFrameGrabbed = 0x676,
    MsgThumbnailPicked = 0x6BD,
    MsgPlayResultSound = 0x6C8,
    MsgToolInspectFailed = 0x73C,
    MsgElementAdded = 0x73D,
    MsgElementsRemoving = 0x785,
    MsgLogLine = 0x78C,
    MsgCursorPixel = 0x793,
    MsgImagePadOpen = 0x798,
    MsgImagePadSelected = 0x799,
    MsgUndoLastResult = 0x79B,
    MsgSlaveDataReceived = 0x7F9,
    MsgMotionCommError = 0x7FF,
    MsgShowPlotViewer = 0x85A,
    MsgMotionEmergency = 0x860,
    MsgMotionPaused = 0x861,
    MsgArrangeOriginPicked = 0x863,
};

/// A heap record that travels with a message and belongs to whoever holds the event.
struct MessagePayload {
    virtual ~MessagePayload() = default;
};

/// One message as a Qt event. The payload, if any, is freed with the event, so a message
/// that Qt discards (its receiver was destroyed first) never leaks what it carries. Posting marks
/// a release and every accessor an acquire, so ThreadSanitizer sees the order the queue gives.
class CAppMessageEvent : public QEvent {
public:
    CAppMessageEvent(int message, std::intptr_t wParam, std::intptr_t lParam,
                     std::unique_ptr<MessagePayload> payload = nullptr)
        : QEvent(static_cast<QEvent::Type>(message)), m_wParam(wParam), m_lParam(lParam),
          m_payload(std::move(payload)) {}

    int Message() const { return TsanAcquireOnReceipt(this), static_cast<int>(type()); }
    std::intptr_t WParam() const { return TsanAcquireOnReceipt(this), m_wParam; }
    std::intptr_t LParam() const { return TsanAcquireOnReceipt(this), m_lParam; }
    MessagePayload* Payload() const { return TsanAcquireOnReceipt(this), m_payload.get(); }
    /// Takes the payload over; the receiver then owns it.
    std::unique_ptr<MessagePayload> TakePayload() { return TsanAcquireOnReceipt(this), std::move(m_payload); }

private:
    std::intptr_t m_wParam;
    std::intptr_t m_lParam;
    std::unique_ptr<MessagePayload> m_payload;
};

/// Posts a message to `receiver` (thread: any). Returns false, and frees the payload,
/// when there is no receiver.
inline bool PostAppMessage(QObject* receiver, int message, std::intptr_t wParam = 0, std::intptr_t lParam = 0,
                           std::unique_ptr<MessagePayload> payload = nullptr)
{
    if (!receiver)
        return false;
    auto* event = new CAppMessageEvent(message, wParam, lParam, std::move(payload));
    TsanReleaseBeforePost(event);
    QCoreApplication::postEvent(receiver, event);
    return true;
}

/// Sends a message synchronously (thread: the receiver's). Returns what the receiver's
/// event handler returned.
inline bool SendAppMessage(QObject* receiver, int message, std::intptr_t wParam = 0, std::intptr_t lParam = 0)
{
    if (!receiver)
        return false;
    CAppMessageEvent event(message, wParam, lParam);
    return QCoreApplication::sendEvent(receiver, &event);
}
