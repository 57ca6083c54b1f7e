/*
 * Fills one prebuilt dialog and switches it on and off instead of making a new one per message.
 * Build creates the widgets, hooks the buttons to the click methods and hides the panel;
 * ShowDialog sets the texts, stores the actions and shows the panel; a click runs the stored
 * action. The click methods do not close the dialog themselves, so a caller's own action has to
 * call HideDialog if it should close.
 */
#include "shell/dialog_overlay.h"

#include "shell/widgets.h"

namespace Lumora::UI {

using namespace platform;

void DialogOverlay::Awake() {
  // When Register refuses this instance, none of its methods are registered by name.
  if (!Register()) return;
  RegisterMethod("OnAffirmClicked", [this] { OnAffirmClicked(); });
  RegisterMethod("OnDismissClicked", [this] { OnDismissClicked(); });
  RegisterMethod("HideDialog", [this] { HideDialog(); });
}

namespace {
void SetupButton(const Ref<Button>& b, bool use, const std::string& text) {
  if (!b) return;
  // An unused button is hidden and keeps its old label.
  b->object().SetActive(use);
  if (use)
    if (Text* label = b->Label()) label->text = text;
}
}  // namespace

void DialogOverlay::ShowDialog(const std::string& title, const std::string& body, bool useAffirm,
                               const std::string& affirmText, bool useDismiss, const std::string& dismissText,
                               const std::string& iconEnum, DialogAction affirmAction, DialogAction dismissAction) {
  if (titleText) titleText->text = title;
  if (bodyText) bodyText->text = body;
  if (icon) icon->glyph = iconEnum;
  SetupButton(affirmButton, useAffirm, affirmText);
  // An empty action is replaced by one that closes the dialog; otherwise a press would do nothing,
  // since OnAffirmClicked skips empty actions.
  if (useAffirm) affirmButtonAction = affirmAction ? std::move(affirmAction) : DialogAction([this] { HideDialog(); });
  SetupButton(dismissButton, useDismiss, dismissText);
  if (useDismiss)
    dismissButtonAction = dismissAction ? std::move(dismissAction) : DialogAction([this] { HideDialog(); });
  // One button stands in the middle; two stand side by side.
  float offset = useAffirm && useDismiss ? 230.f : 0.f;
  // With both buttons in use, affirm goes to x -230 and dismiss to 230; with one, the offset is 0.
  // Only x is changed, so y stays as built.
  if (affirmButton)
    if (auto* rt = RectTransform::Of(affirmButton->object())) rt->anchoredPosition.x = -offset;
  if (dismissButton)
    if (auto* rt = RectTransform::Of(dismissButton->object())) rt->anchoredPosition.x = offset;
  if (overlay) overlay->SetActive(true);
}

void DialogOverlay::HideDialog() {
  if (overlay) overlay->SetActive(false);
}

void DialogOverlay::OnAffirmClicked() {
  // Runs a copy, because an action that calls ShowDialog assigns affirmButtonAction and would
  // otherwise destroy the function while it is still running.
  if (auto action = affirmButtonAction) action();  // the action may replace itself
}

void DialogOverlay::OnDismissClicked() {
  if (auto action = dismissButtonAction) action();
}

bool DialogOverlay::isShowing() const { return overlay && overlay->activeSelf(); }

DialogOverlay* DialogOverlay::Build(Object* canvas) {
  Object* root = MakeFill(canvas, "dialogOverlay");
  auto* dialog = root->AddComponent<DialogOverlay>();
  // A component already destroyed when AddComponent returns gets no widgets, and the caller
  // receives null.
  if (dialog->destroyed()) return nullptr;
  Object* panelRoot = MakeFill(root, "overlay");
  // The dimmed backdrop takes every press meant for the screen below.
  AddPanel(MakeFill(panelRoot, "backdrop"), Color{0.08f, 0.08f, 0.16f, 0.62f});
  Object* card = MakeBox(panelRoot, "dialogPanel", {0.5f, 0.5f}, {0, 0}, {1100, 640});
  auto* cardPanel = AddPanel(card, Palette::Cream, 48);
  cardPanel->outlineWidth = 8;
  cardPanel->outline = Palette::Sun;
  Object* iconObj = MakeBox(card, "icon", {0.5f, 1}, {0, -10}, {150, 150});
  dialog->icon = MakeRef(iconObj->AddComponent<VectorIcon>());
  Object* title = MakeBox(card, "titleText", {0.5f, 1}, {0, -150}, {1000, 90});
  dialog->titleText = MakeRef(AddText(title, "", 64, Palette::Ink));
  Object* body = MakeBox(card, "bodyText", {0.5f, 0.5f}, {0, 10}, {960, 230});
  dialog->bodyText = MakeRef(AddText(body, "", 44, Palette::Ink));
  Button* affirm = MakeButton(card, "affirmButton", "OK", {0.5f, 0}, {-230, 110}, {400, 130}, Palette::Grass, 56);
  // The listener holds a plain pointer, so the button must not outlive dialog; it sits below the
  // object that carries dialog.
  affirm->AddListener([dialog] { dialog->OnAffirmClicked(); });
  dialog->affirmButton = MakeRef(affirm);
  Button* dismiss = MakeButton(card, "dismissButton", "NO", {0.5f, 0}, {230, 110}, {400, 130}, Palette::Orange, 56);
  dismiss->AddListener([dialog] { dialog->OnDismissClicked(); });
  dialog->dismissButton = MakeRef(dismiss);
  // Only this child panel is switched off; root, which carries the component, stays active.
  panelRoot->SetActive(false);
  dialog->overlay = panelRoot->SelfRef();
  return dialog;
}

}  // namespace Lumora::UI
