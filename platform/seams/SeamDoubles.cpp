// The recording doubles of the message-box and launcher seams.
#include "SeamDoubles.h"

MsgAnswer ScriptedMessageBoxHost::Ask(const MessageRequest& request)
{
    asked.push_back(request);
    if (answers.empty())
        return DefaultAnswer(request.buttons);
    const MsgAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

bool RecordingLauncher::StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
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
}

ScopedSeamDoubles::~ScopedSeamDoubles()
{
    SetMessageBoxHost(nullptr);
    SetFileDialogHost(nullptr);
    SetProgramLauncher(nullptr);
}
