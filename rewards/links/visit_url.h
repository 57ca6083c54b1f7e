#pragma once
// A link on a scene button: opens its address with the device, or, in a
// build that runs inside a web page with newTab set, in a new tab of that
// page.
#include <string>

#include "platform/engine.h"

namespace Marblemoor {

class VisitUrl : public platform::ComponentOf<VisitUrl> {
 public:
  bool newTab = false;

  void Visit(const std::string& url);
  // "window.open('ADDRESS','_blank')", with quotes, backslashes and line
  // breaks in the address percent-encoded so it cannot end the string.
  static std::string NewTabScript(const std::string& url);
};

}  // namespace Marblemoor
