/*
 * Builds one Request from the callbacks of the library's parser, which come in wire order: request
 * line, header fields, end of the head, body pieces. A refusal sets the error code that stops the
 * parser and records the status to answer. The first recorded reason stands, so passing the
 * resulting library error to RejectForError afterwards does not replace it. What the fields say
 * about transfer encoding and Host is judged only once the head is complete.
 */
#include "server/request_parser.h"

#include <boost/beast/http/error.hpp>
#include <algorithm>
#include <cctype>

namespace server {
namespace http = boost::beast::http;

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool KnownMethod(std::string_view method) {
  for (std::string_view known : {"GET", "HEAD", "POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
    if (method == known) return true;
  }
  return false;
}

}  // namespace

// The limits are kept by reference and read again during parsing, so they must outlive the parser.
RequestParser::RequestParser(const HttpLimits& limits) : limits_(limits) {
  header_limit(static_cast<std::uint32_t>(limits.maxHeadBytes));
  body_limit(limits.maxBodyBytes);
}

void RequestParser::Reject(int status, std::string message) {
  if (rejectStatus_ != 0) return;
  rejectStatus_ = status;
  rejectMessage_ = std::move(message);
}

void RequestParser::Fail(error_code& ec, int status, std::string message) {
  Reject(status, std::move(message));
  ec = http::error::bad_field;  // stops the parser; the status above is what counts
}

void RequestParser::RejectForError(const error_code& error) {
  if (error == http::error::header_limit) {
    Reject(431, "the request head is too large");
  } else if (error == http::error::body_limit) {
    Reject(413, "the request body is too large");
  } else {
    Reject(400, "malformed request");
  }
}

// Decodes once only: "%2541" becomes "%41". On false, `out` may hold the part decoded so far.
bool RequestParser::PercentDecode(std::string_view text, bool plusIsSpace, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Two characters must follow the percent sign: "%4" has size 2 and fails at i = 0, "%41" has
      // size 3 and passes.
      if (i + 2 >= text.size()) return false;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return true;
}

bool RequestParser::SplitTarget(std::string_view target, std::string& path,
                                std::multimap<std::string, std::string>& query) {
  // An absolute-form target ("http://host/path") is read as its path.
  for (std::string_view scheme : {"http://", "https://"}) {
    if (target.size() > scheme.size() && Lower(target.substr(0, scheme.size())) == scheme) {
      const size_t slash = target.find('/', scheme.size());
      target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
      break;
    }
  }
  if (target.empty() || target.front() != '/') return false;
  const size_t mark = target.find('?');
  // The target is split before it is decoded, so an escaped "%3F" stays part of the path. A plus
  // sign in the path is kept as it is.
  if (!PercentDecode(target.substr(0, mark), false, path)) return false;
  if (mark == std::string_view::npos) return true;
  // Everything after the first "?" is the query: "v=3?v=1" is v = "3?v=1".
  std::string_view rest = target.substr(mark + 1);
  // Pairs are also cut before decoding, which keeps "%26" and "%3D" inside a name or value. Empty
  // pairs are skipped, and a repeated name keeps all its values.
  while (!rest.empty()) {
    const size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    std::string name, value;
    if (!PercentDecode(pair.substr(0, eq), true, name)) return false;
    if (eq != std::string_view::npos && !PercentDecode(pair.substr(eq + 1), true, value)) return false;
    query.emplace(std::move(name), std::move(value));
  }
  return true;
}

void RequestParser::on_request_impl(verb, string_view methodText, string_view target, int version,
                                    error_code& ec) {
  version_ = version;
  // Method and path are kept first so that a refused request is logged too.
  request_.method = std::string(methodText);
  // The raw path, cut at the query or at 256 bytes, whichever comes first. SplitTarget writes the
  // decoded path over it once the checks before it have passed.
  request_.path = std::string(target.substr(0, std::min<size_t>(target.find('?'), 256)));
  if (!KnownMethod(methodText)) return Fail(ec, 400, "unknown method");
  if (target.size() > limits_.maxTargetBytes) return Fail(ec, 414, "the request target is too long");
  request_.target = std::string(target);
  if (!SplitTarget(request_.target, request_.path, request_.query)) return Fail(ec, 400, "malformed request target");
}

// This parser is set up for requests, so a response is an error.
void RequestParser::on_response_impl(int, string_view, int, error_code& ec) { ec = http::error::bad_version; }

void RequestParser::on_field_impl(field name, string_view nameText, string_view value, error_code& ec) {
  // Counts before comparing: with a limit of 100, field 101 is refused.
  if (++fieldCount_ > limits_.maxHeaderCount) return Fail(ec, 431, "too many header fields");
  if (name == field::transfer_encoding) {
    sawTransferEncoding_ = true;
    // The library has framed it; only a final "chunked" is a body we read.
    std::string lower = Lower(value);
    while (!lower.empty() && (lower.back() == ' ' || lower.back() == '\t')) lower.pop_back();
    // The last coding decides: "gzip, chunked" passes and "chunked, gzip" does not. With several
    // such fields, the last one sets the flag.
    chunked_ = lower.ends_with("chunked");
  }
  if (name == field::expect) {
    if (Lower(value) != "100-continue") return Fail(ec, 417, "unsupported expectation");
    expectContinue_ = true;
  }
  // Names are stored in lower case, which lets the Host check look for "host" however the client
  // wrote it.
  request_.headers.emplace(Lower(nameText), std::string(value));
}

// These checks wait for the end of the head because fields may come in any order. Version 10 is
// HTTP/1.0, which has no chunked encoding and does not require Host; 11 is HTTP/1.1.
void RequestParser::on_header_impl(error_code& ec) {
  if (sawTransferEncoding_ && (!chunked_ || version_ == 10)) {
    return Fail(ec, 400, "unsupported transfer encoding");
  }
  if (version_ == 11 && request_.headers.count("host") != 1) return Fail(ec, 400, "one Host header is needed");
}

void RequestParser::on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code&) {
  // A chunked body has no length up front and simply grows as it arrives.
  if (length) request_.body.reserve(static_cast<size_t>(*length));
}

std::size_t RequestParser::on_body_impl(string_view body, error_code&) {
  request_.body.append(body.data(), body.size());
  // Reporting the full size tells the parser that no byte is left to be offered again.
  return body.size();
}

void RequestParser::on_chunk_header_impl(std::uint64_t, string_view, error_code&) {}

std::size_t RequestParser::on_chunk_body_impl(std::uint64_t, string_view body, error_code&) {
  // The library has removed the chunk framing, so the pieces join into the same plain body as
  // above.
  request_.body.append(body.data(), body.size());
  return body.size();
}

void RequestParser::on_finish_impl(error_code&) {}

}  // namespace server
