// The OpenAL Soft output device.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace engine {

// Opens the default output device, or returns nullptr with the reason in `error`.
std::unique_ptr<AudioDevice> OpenOpenAlDevice(std::string& error);

} // namespace engine
