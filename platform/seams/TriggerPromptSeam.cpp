// The installed manual-trigger prompt host.
#include "TriggerPromptSeam.h"

namespace {
TriggerPromptHost* g_host = nullptr;
}  // namespace

void SetTriggerPromptHost(TriggerPromptHost* host) { g_host = host; }
TriggerPromptHost* CurrentTriggerPromptHost() { return g_host; }
