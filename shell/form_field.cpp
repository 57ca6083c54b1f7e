/*
 * Reads a form row through references to its two text widgets.
 */
#include "shell/form_field.h"

namespace Lumora::UI {

using namespace platform;

void FormField::UpdateField(Object* label) {
  answer = MakeRef(label ? label->GetComponent<Text>() : nullptr);
}

std::pair<std::string, std::string> FormField::Entry() const {
  return {question ? question->text : std::string(), answer ? answer->text : std::string(kNoAnswer)};
}

void FormField::OnCloned(const CloneMap& map) {
  // Without remapping, a cloned row could still refer to the widgets of the row it was copied
  // from.
  question = map.Remap(question);
  answer = map.Remap(answer);
}

}  // namespace Lumora::UI
