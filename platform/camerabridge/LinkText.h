// Network-camera links as the bridge takes and shows them: the acceptance rule and the masked form.
#pragma once

#include "LinkCredentials.h"

#include <string>

/// True when Netgrab takes the link as a source (a network scheme, "://", no line break).
bool IsNetgrabLink(const std::string& link);
