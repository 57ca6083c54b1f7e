/*
 * Runs SDL_TLSCleanup at thread exit through a thread_local object constructed on the thread's
 * first call.
 */
#include "platform/sdl/sdl_thread_state.h"

#include <SDL.h>

namespace platform {

namespace {
struct SdlThreadState {
  ~SdlThreadState() { SDL_TLSCleanup(); }
};
}  // namespace

void ReleaseSdlThreadStateAtExit() {
  thread_local SdlThreadState state;
  (void)state;
}

}  // namespace platform
