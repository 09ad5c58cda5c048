// Whether the network can be reached. This machine has no connectivity service, so the answer is the
// "network.reachable" setting of the resource "Settings/Services" (true when absent); tests set it directly.
#pragma once

namespace engine::NetworkReachability {
bool IsReachable();
void SetReachable(bool reachable);
} // namespace engine::NetworkReachability
