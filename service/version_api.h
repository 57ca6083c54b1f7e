#pragma once
// The service's version read: GET "/mm/version", passed to the caller.
#include "service/api.h"

namespace Lumora::API {

class VersionAPI {
 public:
  static void GetVersion(ResponseCallback callback);
};

}  // namespace Lumora::API
