// How many network discovery rounds make up one look for GigE devices.
#pragma once

#include <utility>

/// Runs `round` (one discovery round on the network, returning a container of the devices that
/// answered) and, when it found nothing, once more: a camera that misses one round (a loaded
/// machine, a link still waking up) must not make its module count as having no device. Each
/// round bounds its own wait, so at most two of them are waited for. Thread: the caller's.
template <typename Round>
auto DiscoverInRounds(Round&& round)
{
    auto found = round();
    if (found.empty())
        found = round();
    return found;
}
