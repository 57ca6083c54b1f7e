// Feeds arbitrary bytes to the MS-NRBF reader and the legacy sign-in record
// on top of it. A crash, a sanitizer report, an escaped exception or a
// result that breaks the reader's own promises is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "accounts/legacy_local_data.h"
#include "accounts/nrbf_reader.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::Log::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Marblemoor;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Nrbf::ReadResult read = Nrbf::Read(bytes);
  if (read.stream.has_value() == !read.error.empty()) __builtin_trap();
  if (read.stream) {
    const Nrbf::ClassObject* root = read.stream->Root();
    if (!root) __builtin_trap();
    // Every member reference resolves: the reader refuses dangling ones.
    for (const auto& [id, obj] : read.stream->objects)
      for (const auto& [name, v] : obj.members)
        if (!read.stream->Resolve(v)) __builtin_trap();
  }
  LegacyRead legacy = ReadLegacyLocalData(bytes);
  if (legacy.ok == !legacy.error.empty()) __builtin_trap();
  if (legacy.ok && !read.stream) __builtin_trap();
  return 0;
}
