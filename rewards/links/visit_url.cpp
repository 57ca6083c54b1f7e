/*
 * Opens an address through a page script when newTab is set, and falls back to the device's opener
 * when the script call returns false.
 */
#include "rewards/links/visit_url.h"

#include "platform/device.h"

namespace Marblemoor {

std::string VisitUrl::NewTabScript(const std::string& url) {
  std::string safe;
  for (unsigned char c : url) {
    // A "%" is left alone, so escapes already in the address are not encoded twice.
    if (c == '\'' || c == '"' || c == '\\' || c < 0x20 || c == 0x7f || c == '<' || c == '>') {
      static const char* kHex = "0123456789ABCDEF";
      safe += '%';
      safe += kHex[c >> 4];
      safe += kHex[c & 15];
    } else {
      safe += static_cast<char>(c);
    }
  }
  return "window.open('" + safe + "','_blank')";
}

void VisitUrl::Visit(const std::string& url) {
  if (newTab && platform::Device::RunPageScript(NewTabScript(url))) return;
  platform::Device::OpenUrl(url);
}

}  // namespace Marblemoor
