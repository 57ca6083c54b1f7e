#pragma once
// Sends a request exactly as written (no client tidying of the target)
// and reads the answer until the server closes the connection.
#include <string>

namespace servertest {

struct RawAnswer {
  int status = 0;  // 0 when nothing parsable came back
  std::string head;
  std::string body;
};

RawAnswer RawRequest(int port, const std::string& requestBytes);
// "GET <target> HTTP/1.1" with Host and "Connection: close".
RawAnswer RawGet(int port, const std::string& target);

}  // namespace servertest
