#pragma once
// One row of a form: the question's text widget and the text widget that
// holds the answer (absent until a label is chosen, or when there is none).
#include <string>
#include <utility>

#include "platform/ui.h"

namespace Lumora::UI {

class FormField : public platform::ComponentOf<FormField> {
 public:
  static constexpr const char* kNoAnswer = "--";

  platform::Ref<platform::Text> question;
  platform::Ref<platform::Text> answer;

  // Makes the text widget on label this row's answer (none when the label
  // is null or carries no text widget).
  void UpdateField(platform::Object* label);
  // The row as a form sends it: (question text, answer text), with "--" as
  // the answer when there is no answer widget.
  std::pair<std::string, std::string> Entry() const;

  void OnCloned(const platform::CloneMap& map) override;
};

}  // namespace Lumora::UI
