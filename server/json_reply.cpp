/*
 * Turns a status and a JSON value into a finished Response. ReplyError wraps its text in an object
 * and goes through ReplyJson, so errors are serialized the same way as other answers. StatusText
 * stands apart from both and maps a code to its phrase.
 */
#include "server/json_reply.h"

namespace server {

void ReplyJson(Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  // Text from outside (a file name, a path) may not be valid UTF-8.
  res.SetContent(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

void ReplyError(Response& res, int status, std::string_view message) {
  ReplyJson(res, status, nlohmann::json{{"message", message}});
}

std::string_view StatusText(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    // Codes without a case split at 400: 206 gives "Status", 418 gives "Error".
    default: return status < 400 ? "Status" : "Error";
  }
}

}  // namespace server
