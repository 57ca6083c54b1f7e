#pragma once
// MPEG audio decoding with libmpg123, on a handle of our own: safe on any
// thread, quiet (its messages come to the log, never to stderr).
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio_clip.h"

namespace platform {

// The whole data decoded to 16-bit samples at its own rate and channels;
// null (with one log line saying why) when it does not decode.
std::shared_ptr<AudioClip> DecodeMpegFrames(std::string_view bytes, std::string name);

}  // namespace platform
