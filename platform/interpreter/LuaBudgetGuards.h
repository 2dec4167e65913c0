// Closes the two ways a script could outlive a count-hook time budget.
#pragma once

struct lua_State;

namespace LuaBudgetGuards {

/// Whether the budget of the state's script is spent.
using ExpiredTest = bool (*)(lua_State* L);

/// Lua runs xpcall's message handler and every __gc finalizer with hooks off, so a count hook
/// cannot end them once the budget's error has been raised. Replaces, in L's globals: pcall and
/// xpcall by versions that raise `expiredMessage` again when `expired` holds after the call (so
/// a script cannot catch the budget's error and go on), with xpcall's handler skipped then; and
/// setmetatable by one that refuses a metatable holding __gc. Call on an open state before its
/// script loads; `expiredMessage` must outlive the state. False (state unchanged) without memory.
bool Install(lua_State* L, ExpiredTest expired, const char* expiredMessage);

}  // namespace LuaBudgetGuards
