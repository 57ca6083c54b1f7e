#pragma once
// Runs an engine's frames while a real server answers its requests. Frames
// advance the engine's own clock by 1/60 s; while requests are in flight
// each frame blocks (briefly, on the transport's sockets) until something
// arrives instead of sleeping, so the game and the server take turns.
#include <chrono>
#include <functional>

#include "platform/engine.h"
#include "platform/http.h"

namespace testsupport {

inline void StepWithTransport(platform::Engine& engine) {
  engine.Step(1.0 / 60);
  if (platform::Http* http = engine.http(); http && http->InFlight() > 0) http->WaitForActivity(5);
}

// Frames until done() holds; false once the wall-clock bound passed first.
inline bool StepUntil(platform::Engine& engine, const std::function<bool()>& done,
                      std::chrono::milliseconds bound = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    StepWithTransport(engine);
  }
  return true;
}

// Frames for a stretch of the engine's time, answers arriving meanwhile.
inline void StepFor(platform::Engine& engine, double seconds) {
  for (double t = 0; t < seconds; t += 1.0 / 60) StepWithTransport(engine);
}

}  // namespace testsupport
