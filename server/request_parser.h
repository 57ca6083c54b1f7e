#pragma once
// Reads one request off the wire into a server::Request with the HTTP
// library's strict parser, which frames the message (Content-Length,
// chunked, and every ambiguity between them is an error). On top of it:
// the header-count and target-length limits, the decoding of path and
// query, and the status a refused request is answered with.
#include <boost/beast/http/basic_parser.hpp>
#include <string>

#include "server/http_limits.h"
#include "server/http_types.h"

namespace server {

class RequestParser final : public boost::beast::http::basic_parser<true> {
 public:
  explicit RequestParser(const HttpLimits& limits);

  Request& request() { return request_; }
  // 0 while the request is fine; else the status to answer (400, 413,
  // 414, 431, ...) together with a message for the client.
  int rejectStatus() const { return rejectStatus_; }
  const std::string& rejectMessage() const { return rejectMessage_; }
  // Records why the request is refused, unless an earlier reason stands.
  void Reject(int status, std::string message);
  // The status and message for a parse error reported by the library.
  void RejectForError(const boost::beast::error_code& error);

  bool expectsContinue() const { return expectContinue_; }
  int version() const { return version_; }

  // "/a%20b?x=1&y" -> path "/a b", query {x: "1", y: ""}. False when the
  // target is not a path, or its escapes are broken.
  static bool SplitTarget(std::string_view target, std::string& path,
                          std::multimap<std::string, std::string>& query);
  static bool PercentDecode(std::string_view text, bool plusIsSpace, std::string& out);

 private:
  using field = boost::beast::http::field;
  using verb = boost::beast::http::verb;
  using string_view = boost::beast::string_view;
  using error_code = boost::beast::error_code;

  void on_request_impl(verb method, string_view methodText, string_view target, int version,
                       error_code& ec) override;
  void on_response_impl(int, string_view, int, error_code& ec) override;
  void on_field_impl(field name, string_view nameText, string_view value, error_code& ec) override;
  void on_header_impl(error_code& ec) override;
  void on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code& ec) override;
  std::size_t on_body_impl(string_view body, error_code& ec) override;
  void on_chunk_header_impl(std::uint64_t size, string_view extensions, error_code& ec) override;
  std::size_t on_chunk_body_impl(std::uint64_t remain, string_view body, error_code& ec) override;
  void on_finish_impl(error_code& ec) override;

  void Fail(error_code& ec, int status, std::string message);

  const HttpLimits& limits_;
  Request request_;
  int rejectStatus_ = 0;
  std::string rejectMessage_;
  size_t fieldCount_ = 0;
  bool expectContinue_ = false;
  bool sawTransferEncoding_ = false;
  bool chunked_ = false;
  int version_ = 11;
};

}  // namespace server
