// The shared runner, for the benchmarks that compile this file by path.
// test_server leaves it out (it links mm_test_support).
#include "tests/support/service_process.cpp"
