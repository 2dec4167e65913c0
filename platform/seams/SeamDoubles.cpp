// The recording doubles of the message-box and launcher seams.
#include "SeamDoubles.h"

#include <QCoreApplication>
#include <QMetaObject>

MsgAnswer ScriptedMessageBoxHost::Ask(const MessageRequest& request)
{
    // Recorded before answering, so boxes that get DefaultAnswer also appear in asked.
    asked.push_back(request);
    if (answers.empty())
        return DefaultAnswer(request.buttons);
    const MsgAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::vector<QString> ScriptedMessageBoxHost::AskedTexts() const
{
    std::vector<QString> texts;
    for (const MessageRequest& request : asked)
        texts.push_back(request.text);
    return texts;
}

bool RecordingLauncher::StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    // Every start is recorded, and result is returned whether it is true or false.
    launched.push_back({LaunchRecord::Kind::Program, program, arguments, workingFolder});
    return result;
}

bool RecordingLauncher::OpenUrl(const QString& url)
{
    launched.push_back({LaunchRecord::Kind::Url, url, {}, {}});
    return result;
}

bool RecordingLauncher::OpenDocument(const QString& path)
{
    launched.push_back({LaunchRecord::Kind::Document, path, {}, {}});
    return result;
}

FileDialogAnswer ScriptedFileDialogHost::Ask(const FileDialogRequest& request)
{
    asked.push_back(request);
    // With no scripted answers left, the empty path reads as cancelled.
    if (answers.empty())
        return {};
    const FileDialogAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

ScopedSeamDoubles::ScopedSeamDoubles()
{
    SetMessageBoxHost(&boxes);
    SetProgramLauncher(&launcher);
    SetFileDialogHost(&files);
    SetTriggerPromptHost(&prompts);
}

ScopedSeamDoubles::~ScopedSeamDoubles()
{
    // The prompt host is removed first, then Close drops its token, so an answer still queued
    // never calls done after the doubles are gone.
    SetTriggerPromptHost(nullptr);
    prompts.Close();
    SetMessageBoxHost(nullptr);
    SetFileDialogHost(nullptr);
    SetProgramLauncher(nullptr);
}

void ScriptedTriggerPrompt::Open(const TriggerPromptRequest& request, std::function<void(bool next)> done)
{
    asked.push_back(request);
    m_open = true;
    // A fresh token per Open releases the previous one, so an answer queued for an earlier prompt
    // is dropped.
    m_token = std::make_shared<int>(0);
    // With holdOpen set, no answer is queued, and IsOpen stays true until Close.
    if (holdOpen)
        return;
    // Once the scripted answers run out, the answer is false ("结束").
    bool next = false;
    if (!answers.empty()) {
        next = answers.front();
        answers.pop_front();
    }
    const std::weak_ptr<int> token = m_token;
    // Queued on the application object, so done runs from the event loop after Open has returned.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, token, next, done = std::move(done)] {
            if (token.expired())
                return;  // closed, reopened or destroyed since
            m_open = false;
            m_token.reset();
            done(next);
        },
        Qt::QueuedConnection);
}

void ScriptedTriggerPrompt::Close()
{
    m_open = false;
    m_token.reset();
}
