// mbr_*, dio_*, dev_* and custscomm_*: a script's reads and writes of the run's device.
#include "ScriptDeviceFunctions.h"

#include "AppGlobals.h"
#include "CCustProtocol.h"
#include "CDevice.h"
#include "CInterpreter.h"
#include "CTrvMotion.h"

#include <lua.hpp>

#include <cmath>
#include <string>

namespace {

// The name under which the device is registered and resolved again by each function.
constexpr const char* kDeviceHandle = "__DEVICE_HANDLE_";

// Both globals are read atomically on every call, so a stop or status change takes effect at the
// next script call.
bool RunGuard() { return ScriptStopping.load() == 0 && SystemStatus.load() == 1; }

/// Position of the `k`-th (1-based) of `count` arguments counted from the end; 0 when too few.
int FromEnd(lua_State* L, int count, int k)
{
    // Arguments are counted from the end, so extra leading ones are skipped. Example: 6 arguments
    // with count 5 and k 1 gives 2; only 4 arguments gives 0, which the readers treat as missing.
    const int top = lua_gettop(L);
    return top < count ? 0 : top - count + k;
}

template <class T>
T* Handle(lua_State* L, int index)
{
    // Index 0 stands for a missing argument and gives null without touching the stack.
    return index > 0 ? CInterpreter::ResolveHandle<T>(L, index) : nullptr;
}

/// A number or numeric text at `index`; false for anything else.
bool Number(lua_State* L, int index, double* value)
{
    if (index <= 0) return false;
    int ok = 0;
    *value = lua_tonumberx(L, index, &ok);
    // lua_tonumberx also takes numeric text such as "12"; NaN and infinities are refused.
    return ok != 0 && std::isfinite(*value);
}

/// The interpreter's integer conversion: a number with a fraction gives 0.
bool Integer(lua_State* L, int index, int* value)
{
    double number = 0;
    if (!Number(L, index, &number)) return false;
    *value = (number == std::trunc(number) && std::fabs(number) < 2147483647.0) ? static_cast<int>(number) : 0;
    return true;
}

// Reading functions push false and 0 so a script always gets two results; writing functions push
// false alone.
int PushFailure(lua_State* L, bool withValue)
{
    lua_pushboolean(L, 0);
    if (!withValue) return 1;
    lua_pushnumber(L, 0);
    return 2;
}

int PushValue(lua_State* L, double value)
{
    lua_pushboolean(L, 1);
    lua_pushnumber(L, value);
    return 2;
}

// The device calls catch everything, so no C++ exception crosses into Lua.
template <class F>
bool Safely(F&& call)
{
    try {
        // Only C++ exceptions are caught; any throw counts as a failed device call.
        return call();
    } catch (...) {
        return false;
    }
}

int ScriptMbrWrite(lua_State* L)
{
    CDevice* device = Handle<CDevice>(L, FromEnd(L, 5, 1));
    int a = 0, b = 0, c = 0;
    double value = 0;
    // mbr_write takes its last five arguments: the device handle, then a, b, c and the value.
    if (!RunGuard() || !device || !Integer(L, FromEnd(L, 5, 2), &a) || !Integer(L, FromEnd(L, 5, 3), &b) ||
        !Integer(L, FromEnd(L, 5, 4), &c) || !Number(L, FromEnd(L, 5, 5), &value))
        return PushFailure(L, false);
    // a data type, b memory type (function code), c address, as the device pages pass them
    lua_pushboolean(L, Safely([&] { return device->WriteValues(b, a, c, {value}); }));
    return 1;
}

int ScriptMbrRead(lua_State* L)
{
    CDevice* device = Handle<CDevice>(L, FromEnd(L, 4, 1));
    int a = 0, b = 0, c = 0;
    double value = 0;
    if (!RunGuard() || !device || !Integer(L, FromEnd(L, 4, 2), &a) || !Integer(L, FromEnd(L, 4, 3), &b) ||
        !Integer(L, FromEnd(L, 4, 4), &c) || !Safely([&] { return device->ReadValue(b, a, c, &value); }))
        return PushFailure(L, true);
    return PushValue(L, value);
}

/// Channels 2..4 of the digital IO; channel 1 carries the trigger and the result pulse.
bool DioChannel(lua_State* L, int* channel) { return Integer(L, 2, channel) && *channel >= 2 && *channel <= 4; }

int ScriptDioSetBit(lua_State* L)
{
    CDevice* device = Handle<CDevice>(L, 1);
    int channel = 0, value = 0;
    if (!RunGuard() || !device || !DioChannel(L, &channel) || !Integer(L, 3, &value)) return PushFailure(L, false);
    // Channels 2..4 go to addresses 1..3; writes use memory type 1 and reads type 0.
    lua_pushboolean(L, Safely([&] { return device->WriteValues(1, 0, channel - 1, {static_cast<double>(value)}); }));
    return 1;
}

int ScriptDioGetBit(lua_State* L)
{
    CDevice* device = Handle<CDevice>(L, 1);
    int channel = 0;
    double value = 0;
    if (!RunGuard() || !device || !DioChannel(L, &channel) ||
        !Safely([&] { return device->ReadValue(0, 0, channel - 1, &value); }))
        return PushFailure(L, true);
    // The read value is cut to an integer before it is returned.
    return PushValue(L, static_cast<int>(value));
}

int ScriptDevHome(lua_State* L)
{
    CTrvMotion* motion = Handle<CTrvMotion>(L, 1);
    int speed = 0;
    // dev_home returns nothing, so its failures are silent; the speed is set before homing.
    if (RunGuard() && motion && Integer(L, 2, &speed))
        Safely([&] {
            motion->SetSpeed(speed);
            return motion->ResetZero();
        });
    return 0;
}

int ScriptDevGo(lua_State* L)
{
    CTrvMotion* motion = Handle<CTrvMotion>(L, 1);
    int axis = 0, step = 0, speed = 0;
    double distance = 0;
    if (!RunGuard() || !motion || !Integer(L, 2, &axis) || !Integer(L, 3, &step) || !Number(L, 4, &distance) ||
        !Integer(L, 5, &speed))
        return 0;
    Safely([&] {
        motion->SetSpeed(speed);
        // Axis 1 steps X and axis 2 steps Y; any other axis moves nothing, although the speed was
        // already set.
        if (axis == 1) return motion->StepX(step, distance);
        if (axis == 2) return motion->StepY(step, distance);
        return false;
    });
    return 0;
}

bool MotionBit(lua_State* L, int* bit) { return Integer(L, 2, bit) && *bit >= 1 && *bit <= 8; }

int ScriptDevSetBit(lua_State* L)
{
    CTrvMotion* motion = Handle<CTrvMotion>(L, 1);
    int bit = 0;
    double value = 0;
    if (!RunGuard() || !motion || !MotionBit(L, &bit) || !Number(L, 3, &value)) return PushFailure(L, false);
    lua_pushboolean(L, Safely([&] {
                        int word = motion->GetOutBits();
                        // Read, modify, write. Example: bit 3, value 1 and word 0b0001 give
                        // 0b0101; a value of 0 or below clears the bit instead.
                        word = value > 0 ? word | (1 << (bit - 1)) : word & ~(1 << (bit - 1));
                        return motion->WriteOutput(word);
                    }));
    return 1;
}

int ScriptDevGetBit(lua_State* L)
{
    CTrvMotion* motion = Handle<CTrvMotion>(L, 1);
    int bit = 0, word = 0;
    if (!RunGuard() || !motion || !MotionBit(L, &bit) || !Safely([&] { return motion->ReadInput(word); }))
        return PushFailure(L, true);
    // Example: word 0b0100 and bit 3 give 1.
    return PushValue(L, (word >> (bit - 1)) & 1);
}

int ScriptCustscommWrite(lua_State* L)
{
    CCustProtocol* protocol = Handle<CCustProtocol>(L, FromEnd(L, 4, 1));
    int id = 0, address = 0;
    double value = 0;
    CustScommCmd command;
    if (!RunGuard() || !protocol || !Integer(L, FromEnd(L, 4, 2), &id) || !Integer(L, FromEnd(L, 4, 3), &address) ||
        !Number(L, FromEnd(L, 4, 4), &value) || !protocol->IsWritable(id, &command))
        return PushFailure(L, false);
    std::string reply;
    // The device's reply text is not passed back to the script.
    lua_pushboolean(L, Safely([&] { return protocol->SendCmd(command, address, value, reply); }));
    return 1;
}

int ScriptCustscommRead(lua_State* L)
{
    CCustProtocol* protocol = Handle<CCustProtocol>(L, FromEnd(L, 3, 1));
    int id = 0, address = 0;
    double value = 0;
    CustScommCmd command;
    std::string reply;
    if (!RunGuard() || !protocol || !Integer(L, FromEnd(L, 3, 2), &id) || !Integer(L, FromEnd(L, 3, 3), &address) ||
        !protocol->IsReadable(id, &command) || !Safely([&] { return protocol->SendCmd(command, address, value, reply); }))
        return PushFailure(L, true);
    // SendCmd fills value, which is returned after true.
    return PushValue(L, value);
}

struct Entry {
    const char* name;
    int (*function)(lua_State*);
};

template <class T, std::size_t N>
bool Register(CInterpreter& engine, T* device, const Entry (&functions)[N])
{
    // The handle is registered before the functions; registration stops at the first failure, and
    // the earlier registrations stay in place.
    if (!device || !engine.RegHandle<T>(kDeviceHandle, device)) return false;
    for (const Entry& entry : functions)
        if (!engine.RegExtender(entry.name, entry.function)) return false;
    return true;
}

}  // namespace

bool RegisterModbusFunctions(CInterpreter& engine, CDevice* device)
{
    // The tables are static, so the name pointers stay valid after registration.
    static const Entry functions[] = {{"mbr_write", ScriptMbrWrite}, {"mbr_read", ScriptMbrRead}};
    return Register(engine, device, functions);
}

bool RegisterDigitalIoFunctions(CInterpreter& engine, CDevice* device)
{
    static const Entry functions[] = {{"dio_setbit", ScriptDioSetBit}, {"dio_getbit", ScriptDioGetBit}};
    return Register(engine, device, functions);
}

bool RegisterMotionFunctions(CInterpreter& engine, CTrvMotion* motion)
{
    static const Entry functions[] = {{"dev_home", ScriptDevHome},
                                      {"dev_go", ScriptDevGo},
                                      {"dev_setbit", ScriptDevSetBit},
                                      {"dev_getbit", ScriptDevGetBit}};
    return Register(engine, motion, functions);
}

bool RegisterCustProtocolFunctions(CInterpreter& engine, CCustProtocol* protocol)
{
    static const Entry functions[] = {{"custscomm_write", ScriptCustscommWrite}, {"custscomm_read", ScriptCustscommRead}};
    return Register(engine, protocol, functions);
}
