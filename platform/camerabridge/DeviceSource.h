// Which device a stored or chosen source text names: "module:n" for a physical camera, a link for Netgrab.
#pragma once

#include <optional>
#include <string>

/// The camera to open for a source text.
struct DeviceSource {
    std::string module;  ///< the module to create
    int deviceIndex = 0; ///< the index for zcbOpen, counted from 0
    std::string source;  ///< the source text for zcbCreate; empty for none
};

/// Netgrab: device 0 with the whole text as its link (empty text: nothing). Any other module: the
/// text must be a module name, a colon and a number n counted from 1 (the number read from the
/// start of the text after the last colon); it gives the module with device n-1 and no source. No
/// colon, no number, or n below 1 gives nothing, and the caller falls back.
std::optional<DeviceSource> ParseDeviceSource(const std::string& module, const std::string& text);
