#pragma once
// Parameter names on the animation state machines of answer options and
// answer markers.
#include <string_view>

namespace Lumora::UI {

struct AnimationConstants {
  static constexpr std::string_view drag = "Drag";      // bool: true while dragged
  static constexpr std::string_view accept = "Accept";  // trigger: correct answer
  static constexpr std::string_view reject = "Reject";  // trigger: wrong answer
  static constexpr std::string_view submit = "Submit";  // trigger
  static constexpr std::string_view clear = "Clear";    // trigger
  static constexpr std::string_view exit = "Exit";      // trigger
  static constexpr std::string_view hint = "Hint";      // trigger
};

}  // namespace Lumora::UI
