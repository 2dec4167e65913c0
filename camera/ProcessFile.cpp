// The inspection-process file over the tagged file stream.
#include "ProcessFile.h"

#include "CDiskHelper.h"
#include "CSightView.h"
#include "StreamLimits.h"

#include <memory>
#include <string>

namespace {

const char* const kHeader[] = {"inspect process", "brisvale", "0003.0002"};

// Deleter that discards the stream, so every early return drops what was written; only a
// successful release into CloseFile keeps the file.
struct StreamCloser {
    void operator()(ZkStream* s) const { CDiskHelper::DiscardFile(s); }
};
using OwnedStream = std::unique_ptr<ZkStream, StreamCloser>;

}  // namespace

bool WriteProcessFile(const QString& path, CSightView& view)
{
    OwnedStream stream(CDiskHelper::CreateFileA(path.toUtf8().constData(), 0, 1, nullptr));
    if (!stream)
        return false;
    for (const char* text : kHeader)
        if (!CDiskHelper::Write(stream.get(), text))
            return false;
    // The stream is released to CloseFile only after SaveTemplate succeeds, because && stops at
    // the first false.
    return view.SaveTemplate(stream.get()) && CDiskHelper::CloseFile(stream.release());
}

bool ReadProcessFile(const QString& path, CSightView& view)
{
    OwnedStream stream(CDiskHelper::OpenFile(path.toUtf8().constData(), nullptr));
    if (!stream)
        return false;
    for (const char* text : kHeader) {
        std::string read;
        // Each header string is read with a length bound and must match byte for byte, in the
        // order written.
        if (!CDiskHelper::Read(stream.get(), &read, kMaxProcessTextBytes) || read != text)
            return false;
    }
    return view.LoadTemplate(stream.get()) != 0;
}
