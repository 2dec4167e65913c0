// What a delegate asks of the window that shows it.
#pragma once

/// Implemented by the canvas window. Thread: `RequestRepaint` may be called from any thread;
/// the window repaints later on its own thread.
class ZkCanvasHost {
public:
    virtual ~ZkCanvasHost() = default;
    virtual void RequestRepaint() = 0;
    /// Client size of the window in pixels.
    virtual int HostWidth() const = 0;
    virtual int HostHeight() const = 0;
};
