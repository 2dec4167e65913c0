// ac_mail: the mail guard, its seven arguments, the throttle and the queued mail with a picture.
#include "ScriptMailFunctions.h"

#include "AppGlobals.h"
#include "CAlertCenter.h"
#include "CInterpreter.h"
#include "MailHeaders.h"
#include "TickCount.h"
#include "ZkImage.h"
#include "ZkImageFile.h"
#include "ZkImageOps.h"
#include "ZkImageRec.h"

#include <lua.hpp>

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Large images are scaled to fit this box, keeping their aspect ratio.
constexpr int kPictureBox = 320;
// The floor for each side after scaling.
constexpr int kPictureMinSide = 32;
// The number of consecutive tick names tried before WritePicture gives up.
constexpr int kNameTries = 64;

ZkImageRec* DefaultResolver(lua_State* L, int index) { return CInterpreter::ResolveHandle<ZkImageRec>(L, index); }

// Atomic, because SetScriptImageResolver may run on another thread than the script that resolves.
std::atomic<ScriptImageResolver> g_resolver{DefaultResolver};

struct ImageDestroy {
    void operator()(ZkImageRec* image) const noexcept { zkDestroyImage(image); }
};

// The picture under a new name of ours in tmp, made with O_EXCL so no file that is already there
// is touched. Not synced: it lives only until its mail is handled, and the next start deletes a
// stray one, so the script's thread never waits for the disk.
std::string WritePicture(const std::vector<unsigned char>& jpeg)
{
    const std::string folder = (AppFolder + QStringLiteral("/tmp")).toStdString();
    // The name starts from the current tick and counts up by one after each name that already
    // exists.
    std::uint32_t tick = GetTickCount();
    for (int i = 0; i < kNameTries; ++i, ++tick) {
        const std::string path = folder + "/fj" + std::to_string(tick) + ".jpg";
        // O_EXCL creates the file or fails, and O_NOFOLLOW refuses a symbolic link at that path.
        // The mode 0600 limits the file to the owner.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only an existing name moves on to the next tick. Any other open error ends the attempt
        // with "".
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return {};
        // A successful fdopen owns the descriptor and fclose closes it. When fdopen fails, the
        // descriptor is closed by hand.
        std::FILE* file = fdopen(fd, "wb");
        const bool written = file && std::fwrite(jpeg.data(), 1, jpeg.size(), file) == jpeg.size();
        if (!file)
            close(fd);
        // A short write or a failed close removes the partly written file, so no broken picture is
        // left behind.
        if ((file && std::fclose(file) != 0) || !written) {
            unlink(path.c_str());
            return {};
        }
        return path;
    }
    return {};
}

bool IsText(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING; }

int ScriptAcMail(lua_State* L)
{
    // No mail while the run is stopping, while mail alerts are off, or with fewer than seven
    // arguments.
    if (ScriptStopping.load() != 0 || MailAlertsEnabled.load() == 0 || lua_gettop(L) < 7)
        return 0;
    CAlertCenter* alerts = CInterpreter::ResolveHandle<CAlertCenter>(L, 1);
    // The expected arguments are: the alert handle, recipient, subject and body as strings, a
    // number, a boolean, and a picture image that is a number or nil. Any mismatch drops the call
    // silently.
    if (!alerts || !IsText(L, 2) || !IsText(L, 3) || !IsText(L, 4) || !lua_isnumber(L, 5) ||
        lua_type(L, 6) != LUA_TBOOLEAN || !(lua_isnumber(L, 7) || lua_isnil(L, 7)))
        return 0;
    const std::string recipient = lua_tostring(L, 2);
    // Takes only a single address, as IsSingleMailAddress judges it.
    if (!IsSingleMailAddress(recipient))
        return 0;
    const std::string subject = lua_tostring(L, 3);
    const std::string body = lua_tostring(L, 4);
    int error = 0;
    // When CheckAlert refuses, nothing is queued and no picture file is made.
    if (!alerts->CheckAlert(0, subject.c_str(), lua_tonumber(L, 5), lua_toboolean(L, 6) ? 1 : 0, &error))
        return 0;
    std::string picture;
    // A picture is made only for a non-nil, non-zero seventh argument, resolved through the
    // current image resolver.
    if (!lua_isnil(L, 7) && lua_tonumber(L, 7) != 0)
        picture = MakeMailPicture(ResolveScriptImage(L, 7));
    // When queuing fails, the new picture is deleted, because no mail will ever handle it.
    if (!alerts->QueueMail(0, recipient, subject, body, picture, &error) && !picture.empty())
        unlink(picture.c_str());
    return 0;
}

}  // namespace

bool RegisterMailFunctions(CInterpreter& engine, CAlertCenter* alerts)
{
    // Short-circuits: the handle is registered first, and "ac_mail" is registered only when that
    // succeeds.
    return alerts && engine.RegHandle<CAlertCenter>(kAlertHandleName, alerts) && engine.RegExtender("ac_mail", ScriptAcMail);
}

// Passing null restores the default resolver.
void SetScriptImageResolver(ScriptImageResolver resolver) { g_resolver = resolver ? resolver : DefaultResolver; }

ZkImageRec* ResolveScriptImage(lua_State* L, int index) { return g_resolver.load()(L, index); }

std::string MakeMailPicture(ZkImageRec* image)
{
    const int width = zkiGetWidth(image);
    const int height = zkiGetHeight(image);
    // An image with a non-positive side gives "".
    if (width <= 0 || height <= 0)
        return {};
    std::unique_ptr<ZkImageRec, ImageDestroy> scaled;
    ZkImageRec* source = image;
    if (width > kPictureBox || height > kPictureBox) {
        // For example, 640 x 480 gives a scale of 0.5 and becomes 320 x 240. 4000 x 100 gives a
        // scale of 0.08, and its 8-pixel height is raised to 32, so it becomes 320 x 32.
        const double scale = std::min(double(kPictureBox) / width, double(kPictureBox) / height);
        const int w = std::max(kPictureMinSide, static_cast<int>(std::lround(width * scale)));
        const int h = std::max(kPictureMinSide, static_cast<int>(std::lround(height * scale)));
        scaled.reset(zkCreateImage(zkiGetImageType(image), w, h));
        // The scaled copy is freed by ImageDestroy on every path. A failed create or scale gives
        // "".
        if (!scaled || !zkScaleEx(image, scaled.get(), 1))
            return {};
        source = scaled.get();
    }
    std::vector<unsigned char> jpeg;
    if (!zkEncodeImage(source, "jpg", jpeg))
        return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return WritePicture(jpeg);
}
