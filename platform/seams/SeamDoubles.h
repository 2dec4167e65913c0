// Test doubles for the seams: a message-box host that answers from a script and records every box,
// and a launcher that records every start.
#pragma once

#include "FileDialogSeam.h"
#include "MessageBoxSeam.h"
#include "ProgramLauncher.h"
#include "TriggerPromptSeam.h"

#include <deque>
#include <memory>
#include <vector>

/// Answers from `answers` in order, then with DefaultAnswer; records every request.
class ScriptedMessageBoxHost : public MessageBoxHost {
public:
    MsgAnswer Ask(const MessageRequest& request) override;
    /// The texts of the boxes asked so far, in order.
    std::vector<QString> AskedTexts() const;
    std::deque<MsgAnswer> answers;
    std::vector<MessageRequest> asked;
};

struct LaunchRecord {
    enum class Kind { Program, Url, Document } kind;
    QString target;
    QStringList arguments;
    QString workingFolder;
};

/// Records every start and reports `result` for each.
class RecordingLauncher : public ProgramLauncher {
public:
    bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) override;
    bool OpenUrl(const QString& url) override;
    bool OpenDocument(const QString& path) override;
    bool result = true;
    std::vector<LaunchRecord> launched;
};

/// Answers from `answers` in order, then cancels; records every request.
class ScriptedFileDialogHost : public FileDialogHost {
public:
    FileDialogAnswer Ask(const FileDialogRequest& request) override;
    std::deque<FileDialogAnswer> answers;
    std::vector<FileDialogRequest> asked;
};

/// Answers each prompt from `answers` in order, then with "结束" (false); the answer arrives
/// through the event loop after Open returned, as a real prompt's would. Records every request.
class ScriptedTriggerPrompt : public TriggerPromptHost {
public:
    void Open(const TriggerPromptRequest& request, std::function<void(bool next)> done) override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    std::deque<bool> answers;
    std::vector<TriggerPromptRequest> asked;
    /// While set, prompts stay open until Close (no answer is given).
    bool holdOpen = false;

private:
    bool m_open = false;
    std::shared_ptr<int> m_token;  // an answer queued for a prompt closed since is dropped
};

/// Installs the doubles for the life of a test and removes them afterwards.
class ScopedSeamDoubles {
public:
    ScopedSeamDoubles();
    ~ScopedSeamDoubles();
    ScopedSeamDoubles(const ScopedSeamDoubles&) = delete;
    ScopedSeamDoubles& operator=(const ScopedSeamDoubles&) = delete;
    ScriptedMessageBoxHost boxes;
    RecordingLauncher launcher;
    ScriptedFileDialogHost files;
    ScriptedTriggerPrompt prompts;
};
