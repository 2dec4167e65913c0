// The script's alert mail: ac_mail, its picture file, and how image handles resolve.
#pragma once

#include <string>

class CAlertCenter;
class CInterpreter;
struct lua_State;
struct ZkImageRec;

/// The global the run's alert centre is registered under.
constexpr const char* kAlertHandleName = "__ALERT_HANDLE__";

/// Registers `__ALERT_HANDLE__` (the centre, borrowed) and then "ac_mail". False when either
/// cannot be registered (a null centre registers nothing and fails).
bool RegisterMailFunctions(CInterpreter& engine, CAlertCenter* alerts);

/// Resolves the image handle at a stack position; the default knows images registered as
/// ZkImageRec. Layers above add tool images that change with every shot.
using ScriptImageResolver = ZkImageRec* (*)(lua_State* L, int index);
void SetScriptImageResolver(ScriptImageResolver resolver);
ZkImageRec* ResolveScriptImage(lua_State* L, int index);

/// The picture of a mail: the image fitted into 320 x 320 (each side at least 32) when larger,
/// saved as JPEG to "<program folder>/tmp/fj<tick>.jpg", a name created exclusively. Not synced to
/// disk: it lives only until its mail is handled. The path, or "" when it could not be saved.
/// Thread: any.
std::string MakeMailPicture(ZkImageRec* image);
