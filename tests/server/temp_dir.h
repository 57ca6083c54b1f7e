#pragma once
// Forwards to the shared folder helper in tests/support for the benchmarks.
// Tests include tests/support/temp_dir.h.
#include "tests/support/temp_dir.h"

namespace servertest {
using testsupport::TempDir;
}  // namespace servertest
