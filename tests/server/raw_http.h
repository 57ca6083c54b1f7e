#pragma once
// Sends a request exactly as written (no client tidying of the target)
// and reads the answer until the server closes the connection.
#include <string>
#include <vector>

namespace servertest {

struct RawAnswer {
  int status = 0;  // 0 when nothing parsable came back
  std::string head;
  std::string body;  // everything after the first head, later answers too
  std::string all;   // every byte received
  bool closedByServer = false;  // false when reading stopped on the time bound

  // The status of every answer received, in order ("HTTP/1.x NNN" at the
  // start of the bytes and after each answer's end).
  std::vector<int> Statuses() const;
};

RawAnswer RawRequest(int port, const std::string& requestBytes);
// "GET <target> HTTP/1.1" with Host and "Connection: close".
RawAnswer RawGet(int port, const std::string& target);

}  // namespace servertest
