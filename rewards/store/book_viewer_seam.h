#pragma once
// How the store reaches the PDF viewer on its book panel. The book
// viewer's module fills these when it is linked; while load is unset the
// panel only says that the book cannot be shown.
#include <functional>
#include <string>

#include "platform/engine.h"

namespace Marblemoor {

struct BookViewerSeam {
  // Puts the viewer on the panel (once, when the store is built).
  static inline std::function<void(platform::Object& panel)> attach;
  // Switches the panel's viewer on and loads the document at the address
  // with the password, showing the page (from 0).
  static inline std::function<void(platform::Object& panel, const std::string& url, const std::string& password, int page)>
      load;
  // The panel is hidden: the viewer may let its pages go.
  static inline std::function<void(platform::Object& panel)> close;

  static void Reset() {
    attach = nullptr;
    load = nullptr;
    close = nullptr;
  }
};

}  // namespace Marblemoor
