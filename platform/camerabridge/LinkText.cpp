// Network-camera link texts: acceptance and masking.
#include "LinkText.h"

#include "NetgrabDevice.h"

bool IsNetgrabLink(const std::string& link) { return NetgrabDevice::IsNetworkLink(link); }
