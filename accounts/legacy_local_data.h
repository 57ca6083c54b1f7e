#pragma once
// The remembered sign-in record as earlier releases wrote it: one object of
// the class "LocalData" in an MS-NRBF stream.
#include <string>
#include <string_view>

#include "accounts/local_data.h"

namespace Marblemoor {

struct LegacyRead {
  bool ok = false;
  LocalData data;     // password: the legacy password text
  std::string error;  // why the bytes are not a legacy record
};

// Members are found by name in any order ("username" or its property
// backing field "<username>k__BackingField"), strings inline or by
// reference; other members are ignored.
LegacyRead ReadLegacyLocalData(std::string_view bytes);

}  // namespace Marblemoor
