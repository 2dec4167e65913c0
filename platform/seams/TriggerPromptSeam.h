// The manual-trigger prompt behind one interface: opened without a nested event loop, answered later.
#pragma once

#include <functional>

class QObject;

struct TriggerPromptRequest {
    QObject* notifyWindow = nullptr;  ///< receives the prompt's undo requests
    int taskType = -1;
};

/// Shows the prompt and reports its end through `done` (true: "下一个", false: "结束") on the
/// GUI thread after Open has returned. Thread: GUI.
class TriggerPromptHost {
public:
    virtual ~TriggerPromptHost() = default;
    virtual void Open(const TriggerPromptRequest& request, std::function<void(bool next)> done) = 0;
    /// Closes an open prompt without an answer: its `done` is never called.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

/// Installs the host the run opens its prompts with (borrowed; nullptr removes it). Thread: GUI.
void SetTriggerPromptHost(TriggerPromptHost* host);
/// The installed host, or nullptr: a manual run then waits for its stop.
TriggerPromptHost* CurrentTriggerPromptHost();
