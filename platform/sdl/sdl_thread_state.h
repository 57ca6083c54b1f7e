#pragma once
// SDL keeps per-thread state (the text of its last error) in storage it
// frees itself only for threads it created. Code that calls SDL on a thread
// of its own (the decoding workers) calls this first: the state is then
// released when that thread ends.
namespace platform {
void ReleaseSdlThreadStateAtExit();
}
