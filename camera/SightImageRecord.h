// The heap record of one sight image that grab and thumbnail messages carry to the main window.
#pragma once

#include "AppMessages.h"

#include <QString>

class CChildFrame;

/// Carried by MsgFrameGrabbed and MsgThumbnailPicked; the receiver owns it (freed with the event).
/// `sight` is borrowed: the receiver checks it is still an open sight before using it.
struct SightImageRecord : MessagePayload {
    CChildFrame* sight = nullptr;
    int tick = 0;
    QString imagePath;  ///< empty until the creator sets it
};
