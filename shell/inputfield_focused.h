#pragma once
// A marker put on an input field object; it has no fields or behaviour.
#include "platform/engine.h"

namespace Lumora::UI {

class InputfieldFocused : public platform::ComponentOf<InputfieldFocused> {};

}  // namespace Lumora::UI
