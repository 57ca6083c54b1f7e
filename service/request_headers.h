#pragma once
// The header maps the endpoint groups send: the JSON content type and the
// current (or the parent's) sign-in token.
#include "service/api_utils.h"

namespace Lumora::API {

// "Content-Type" and "Authorization" with the current token.
inline HeaderMap JsonAuthHeaders() {
  HeaderMap headers;
  APIUtils::addJsonHeader(headers);
  APIUtils::addAuthHeader(headers);
  return headers;
}

// "Authorization" with the current token only.
inline HeaderMap AuthHeaders() {
  HeaderMap headers;
  APIUtils::addAuthHeader(headers);
  return headers;
}

}  // namespace Lumora::API
