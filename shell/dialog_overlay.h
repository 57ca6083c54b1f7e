#pragma once
// The one modal dialog: title, message, icon and up to two buttons.
#include <functional>
#include <string>

#include "platform/ui.h"
#include "shell/class_singleton.h"

namespace Lumora::UI {

using DialogAction = std::function<void()>;

class DialogOverlay : public ClassSingleton<DialogOverlay> {
 public:
  platform::Ref<platform::Object> overlay;
  platform::Ref<platform::Text> titleText;
  platform::Ref<platform::Text> bodyText;
  platform::Ref<platform::VectorIcon> icon;
  platform::Ref<platform::Button> affirmButton;
  platform::Ref<platform::Button> dismissButton;
  DialogAction affirmButtonAction;
  DialogAction dismissButtonAction;

  void ShowDialog(const std::string& title, const std::string& body, bool useAffirm, const std::string& affirmText,
                  bool useDismiss, const std::string& dismissText, const std::string& iconEnum,
                  DialogAction affirmAction = nullptr, DialogAction dismissAction = nullptr);
  void HideDialog();
  void OnAffirmClicked();
  void OnDismissClicked();
  bool isShowing() const;

  // Builds the dialog's widgets on a canvas and wires them to a new component.
  static DialogOverlay* Build(platform::Object* canvas);

 protected:
  void Awake() override;
};

}  // namespace Lumora::UI
