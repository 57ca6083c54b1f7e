/*
 * Maps a request verb to fixed text by a switch; values outside the enumerators fall past it.
 */
#include "service/http_method.h"

namespace Lumora::API {

std::string_view HttpMethodName(HttpMethod method) {
  switch (method) {
    case HttpMethod::GET: return "GET";
    case HttpMethod::POST: return "POST";
    case HttpMethod::PUT: return "PUT";
    case HttpMethod::DELETE: return "DELETE";
  }
  return {};
}

}  // namespace Lumora::API
