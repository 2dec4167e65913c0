// The project file writer and reader over the tagged file stream.
#include "ProjectFile.h"

#include "AppGlobals.h"
#include "CDiskHelper.h"
#include "CSightView.h"
#include "CameraLinkPassword.h"
#include "StreamLimits.h"
#include "ZkImageFile.h"

#include <memory>
#include <string>

namespace {

// The magic and maker strings sit on either side of the version numbers at the head of the file,
// and both are compared exactly on read.
const char kMagic[] = "zol";
const char kMaker[] = "brisvale";
const QString kGeneralFailure = QStringLiteral("打开文件错误");
const QString kWriteFailure = QStringLiteral("保存文件错误");

struct StreamCloser {
    void operator()(ZkStream* s) const { CDiskHelper::DiscardFile(s); }
};
using OwnedStream = std::unique_ptr<ZkStream, StreamCloser>;

// Frees the image that a view's Load hands out in ReadSight, on every return path.
struct ImageFree {
    void operator()(ZkImage image) const { zkDestroyImage(image); }
};
using OwnedImage = std::unique_ptr<std::remove_pointer_t<ZkImage>, ImageFree>;

bool WriteText(ZkStream* s, const QString& text, std::size_t max)
{
    return CDiskHelper::Write(s, text.toStdString(), max) != 0;
}

// On failure *text is left as it was.
bool ReadText(ZkStream* s, QString* text, std::size_t max)
{
    std::string bytes;
    if (!CDiskHelper::Read(s, &bytes, max))
        return false;
    *text = QString::fromStdString(bytes);
    return true;
}

bool IsNetworkCamera(const QString& module) { return module == QLatin1String("Netgrab"); }

// Writes the module, device index and source before the view's own data; ReadSight reads them back
// in the same order.
bool WriteSight(ZkStream* s, ProjectSights& sights, int index)
{
    CSightView* view = sights.View(index);
    const ProjectSightRecord record = sights.Record(index);
    // a network link's password goes to the user's secret store, never into the project
    const QString source = IsNetworkCamera(record.module) ? CameraLinkToStore(record.source) : record.source;
    return view && WriteText(s, record.module, kMaxRecordTextBytes) && CDiskHelper::Write(s, record.deviceIndex) &&
           WriteText(s, source, kMaxSourceBytes) &&
           view->Save(s, kProjectMajorVersion, kProjectMinorVersion);
}

bool WriteAll(ZkStream* s, ProjectSights& sights)
{
    const int count = sights.Count();
    // The header order (magic, major, minor, maker, task type, three scripts, sight count) is the
    // order ReadProjectFile expects.
    if (!CDiskHelper::Write(s, kMagic) || !CDiskHelper::Write(s, kProjectMajorVersion) ||
        !CDiskHelper::Write(s, kProjectMinorVersion) || !CDiskHelper::Write(s, kMaker) ||
        !CDiskHelper::Write(s, InspectTaskType.load()) || !WriteScriptText(s, StartupScript) ||
        !WriteScriptText(s, BeforeInspectScript) || !WriteScriptText(s, AfterInspectScript) ||
        !CDiskHelper::Write(s, count))
        return false;
    for (int i = 0; i < count; ++i)
        if (!WriteSight(s, sights, i))
            return false;
    return true;
}

// The source a record is opened from: physical modules by "module:n", the others as stored.
QString OpeningSource(const ProjectSightRecord& record, bool isVirtual)
{
    if (IsNetworkCamera(record.module))
        return CameraLinkToOpen(record.source);
    if (isVirtual)
        return record.source;
    // The stored index is zero-based and the opening name one-based, so device 0 of a module opens
    // as "<module>:1". Widening to long long keeps INT_MAX + 1 from overflowing.
    return QStringLiteral("%1:%2").arg(record.module).arg(static_cast<long long>(record.deviceIndex) + 1);
}

// Saves a fallback sight's stored frame under tmp; the path, or empty when it could not be saved.
QString SaveFrameFile(ZkImage frame, CSightView* view, const QString& tmpFolder)
{
    // The file is named after the sight, so another sight with the same name writes to the same
    // path.
    const QString path = tmpFolder + QLatin1Char('/') + view->GetName() + QStringLiteral(".bmp");
    return zkSaveImage(frame, path.toUtf8().constData(), nullptr, 0) ? path : QString();
}

bool ReadSight(ZkStream* s, ProjectSights& sights, int major, int minor, const QString& tmpFolder)
{
    ProjectSightRecord record;
    if (!ReadText(s, &record.module, kMaxRecordTextBytes) || !CDiskHelper::Read(s, &record.deviceIndex) ||
        !ReadText(s, &record.source, kMaxSourceBytes))
        return false;
    // Mockgrab and Reelgrab open as virtual sights (first argument 1) from their stored source;
    // every other module opens as a physical one.
    const bool isVirtual = record.module == QLatin1String("Mockgrab") || record.module == QLatin1String("Reelgrab");
    CSightView* view = sights.Open(isVirtual ? 1 : 0, record.module, OpeningSource(record, isVirtual));
    if (!view)
        return false;
    // only a physical record that fell back to Mockgrab needs the stored frame handed out
    const bool fellBack = !isVirtual && sights.ModuleOf(view) == QLatin1String("Mockgrab");
    ZkImage loaded = nullptr;
    const int ok = view->Load(s, major, minor, fellBack ? &loaded : nullptr, sights.OtherSightNames(view));
    // Ownership is taken right after Load, so the image is freed on the failure return too.
    const OwnedImage frame(loaded);
    if (!ok)
        return false;
    if (fellBack) {
        const QString frameFile = frame ? SaveFrameFile(frame.get(), view, tmpFolder) : QString();
        // The record is kept even when no frame could be saved, with an empty frame path; only a
        // saved frame is fed to the view.
        sights.KeepRecord(view, record, frameFile);
        if (!frameFile.isEmpty())
            view->FeedFrame(frame.get(), 0);
    }
    return true;
}

}  // namespace

int WriteScriptText(ZkStream* stream, const QString& text)
{
    const std::string bytes = text.toStdString();
    // The length must leave room for the +1 below within int. "abc" is written as the count 4
    // followed by the string.
    if (bytes.size() >= static_cast<std::size_t>(INT32_MAX))
        return 0;
    return CDiskHelper::Write(stream, static_cast<int>(bytes.size()) + 1) && CDiskHelper::Write(stream, bytes);
}

int ReadScriptText(ZkStream* stream, QString& text)
{
    int n = 0;
    // n is one more than the text length, so an empty script is stored as 1; a count of 0 or below
    // is refused.
    if (!CDiskHelper::Read(stream, &n) || n <= 0)
        return 0;
    // n only bounds the string (nothing is allocated for it), and a writer of ours makes it exact
    std::string bytes;
    // The bounded read and the length check together require exactly n - 1 bytes; on failure text
    // keeps its old value.
    if (!CDiskHelper::Read(stream, &bytes, static_cast<std::size_t>(n) - 1) ||
        bytes.size() != static_cast<std::size_t>(n) - 1)
        return 0;
    text = QString::fromStdString(bytes);
    return 1;
}

ProjectFileStatus WriteProjectFile(const QString& path, ProjectSights& sights)
{
    OwnedStream stream(CDiskHelper::CreateFileA(path.toUtf8().constData(), 0, 1, nullptr));
    if (!stream || !WriteAll(stream.get(), sights))
        return {false, kWriteFailure};  // the discarded stream leaves the old file as it was
    // release passes the stream to CloseFile, so the deleter does not discard it as well.
    if (!CDiskHelper::CloseFile(stream.release()))
        return {false, kWriteFailure};
    return {true, QString()};
}

ProjectFileStatus ReadProjectFile(const QString& path, ProjectSights& sights, const QString& tmpFolder)
{
    OwnedStream stream(CDiskHelper::OpenFile(path.toUtf8().constData(), nullptr));
    ZkStream* s = stream.get();
    std::string magic, maker;
    int major = 0, minor = 0;
    // A file that cannot be opened gets the same general message as a wrong magic.
    if (!s || !CDiskHelper::Read(s, &magic, kMaxRecordTextBytes) || magic != kMagic || !CDiskHelper::Read(s, &major))
        return {false, kGeneralFailure};
    // An older major is accepted and passed on to each view's Load; only a newer one is refused,
    // with its own message.
    if (major > kProjectMajorVersion)
        return {false, QStringLiteral("文件主版本(%1)不一致,当前软件支持的版本为: %2,%3")
                           .arg(major).arg(kProjectMajorVersion).arg(kProjectMinorVersion)};
    if (!CDiskHelper::Read(s, &minor))
        return {false, kGeneralFailure};
    // The minor is compared with the current minor alone, whatever the major.
    if (minor > kProjectMinorVersion)
        return {false, QStringLiteral("文件次版本(%1)不一致,当前软件支持的文件版本为: %2,%3")
                           .arg(minor).arg(kProjectMajorVersion).arg(kProjectMinorVersion)};
    int taskType = 0, count = 0;
    if (!CDiskHelper::Read(s, &maker, kMaxRecordTextBytes) || maker != kMaker || !CDiskHelper::Read(s, &taskType))
        return {false, kGeneralFailure};
    // The task type is stored before the scripts and sights are read, and each script is assigned
    // as it is read. A later failure therefore leaves these globals set from this file.
    InspectTaskType = taskType;
    if (!ReadScriptText(s, StartupScript) || !ReadScriptText(s, BeforeInspectScript) ||
        !ReadScriptText(s, AfterInspectScript) || !CDiskHelper::Read(s, &count) || count <= 0)
        return {false, kGeneralFailure};
    // Sights follow one another with no byte counts between them, so a failure in one stops the
    // whole read.
    for (int i = 0; i < count; ++i)
        if (!ReadSight(s, sights, major, minor, tmpFolder))
            return {false, kGeneralFailure};
    return {true, QString()};
}
