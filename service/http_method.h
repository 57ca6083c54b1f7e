#pragma once
// Request verbs of the service client. The verb sent on the wire is the
// value's name.
#include <string_view>

namespace Lumora::API {

enum class HttpMethod { GET = 0, POST = 1, PUT = 2, DELETE = 3 };

// "GET", "POST", "PUT" or "DELETE"; empty for a value outside the four.
std::string_view HttpMethodName(HttpMethod method);

}  // namespace Lumora::API
