#pragma once
// Sending progress that did not reach the service, from the stored queue
// "unsentProgress": the world select screen runs Step() each frame before it
// asks for the worlds, so results queued in an earlier run (or refused, or
// cut off by the program being stopped) are sent on the next visit.
namespace Lumora::API {

class ProgressRetry {
 public:
  // The stored queue has been loaded and is being sent (cleared when a send
  // succeeds).
  static inline bool sendingStageProgress = false;
  // The send request is out (cleared when it fails, so that it goes again).
  static inline bool waitingForSendResponse = false;

  // One frame of the retry. With a stored queue and no send under way: load
  // it and mark it as being sent. With a queue being sent and no request
  // out: when the network is verified, send it (logs "Doing It"). True while
  // a send is under way, so the caller waits before asking for the worlds.
  static bool Step();

  // Makes the answers of Player::SendStageProgress clear the two flags.
  static void Install();
  static void Reset() { sendingStageProgress = waitingForSendResponse = false; }
};

}  // namespace Lumora::API
