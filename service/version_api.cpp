/*
 * Sends the version request as a GET with an empty header map, handing the callback on.
 */
#include "service/version_api.h"

#include "service/endpoint_url.h"

namespace Lumora::API {

namespace {
const EndpointUrl kVersion("/mm/version");
}

void VersionAPI::GetVersion(ResponseCallback callback) {
  API::send(kVersion, HttpMethod::GET, HeaderMap{}, std::move(callback));
}

}  // namespace Lumora::API
