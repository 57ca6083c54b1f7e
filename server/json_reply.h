#pragma once
// JSON answers. Every error answer has the same shape: {"message": text}.
#include <nlohmann/json.hpp>
#include <string_view>

#include "server/http_types.h"

namespace server {

void ReplyJson(Response& res, int status, const nlohmann::json& body);
void ReplyError(Response& res, int status, std::string_view message);

// The standard reason phrase ("Not Found"), or "Error" for unknown codes.
std::string_view StatusText(int status);

}  // namespace server
