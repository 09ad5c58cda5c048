// WAV (PCM 8/16/24/32-bit and 32-bit float, mono or stereo) and Ogg Vorbis decoding into clips.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Resources.h"

namespace engine {

// The file extensions a clip's resource path is tried with, in order.
const std::vector<std::string>& AudioFileExtensions();

// Decodes `bytes` read from `file` (the name used in errors); the format comes from the content, not the
// extension. Throws ResourceError naming the file and what is wrong with it.
std::shared_ptr<AudioClip> DecodeAudio(const std::string& clipName, const std::string& file,
                                       const std::vector<uint8_t>& bytes);
// Reads and decodes a file. Throws ResourceError.
std::shared_ptr<AudioClip> DecodeAudioFile(const std::string& clipName, const std::string& file);

} // namespace engine
