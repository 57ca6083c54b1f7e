#pragma once
// Forwards to the shared runner in tests/support for the benchmarks, which
// compile service_process.cpp from this folder by path. Tests include
// tests/support/service_process.h and link mm_test_support instead.
#include "tests/support/service_process.h"

namespace servertest {
using testsupport::ServiceBinary;
using testsupport::ServiceProcess;
}  // namespace servertest
