/*
 * Builds the pieces that the home screens are assembled from and wraps the shell's singletons for
 * them. The Make functions create objects under a given parent and hand back the part that a
 * caller may want to change. The dialog, route and phrase helpers do nothing when the dialog
 * overlay, the router or the clip is absent, so callers need no checks. OptionStepper keeps an
 * index into its options: the arrows change it through SetValue, and LateUpdate copies the result
 * to the screen every frame.
 */
#include "accounts/home/home_screen_parts.h"

#include "accounts/parent_lock.h"
#include "audio/audio_controller.h"
#include "audio/feedback_bank.h"
#include "shell/dialog_overlay.h"
#include "shell/page_visit.h"
#include "shell/ui_controller.h"
#include "shell/ui_route_controller.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

Object* MakeHomeCanvas(Scene& scene, const std::string& name, bool guarded) {
  Object* canvas = MakeCanvas(scene, name, 0);
  canvas->SetTag("UIScreen");
  auto* visit = canvas->AddComponent<PageVisit>();
  visit->prefs.displayBar = false;
  if (guarded) canvas->AddComponent<ParentLock>();
  Object* bg = MakeFill(canvas, "background");
  // The backdrop panels are decoration only; with raycastTarget off they do not take taps meant
  // for the controls.
  AddPanel(bg, Palette::Sky)->raycastTarget = false;
  AddPanel(MakeBox(bg, "hillBack", {0.8f, 0}, {0, -330}, {1700, 800}), Palette::Hill, 400)->raycastTarget = false;
  AddPanel(MakeBox(bg, "hillFront", {0.15f, 0}, {0, -380}, {1900, 840}), Palette::Grass, 420)->raycastTarget = false;
  return canvas;
}

Text* MakeTitle(Object* canvas, const std::string& text, float y) {
  return AddText(MakeBox(canvas, "title", {0.5f, 1}, {0, y}, {1500, 120}), text, 84, Palette::Ink);
}

Button* MakeBackButton(Object* canvas) {
  Button* b = MakeButton(canvas, "backButton", "Back", {0, 1}, {150, -90}, {230, 110}, Palette::Orange, 48);
  b->AddListener([] {
    if (auto* ui = UIController::getInstance()) ui->Back();
  });
  return b;
}

Object* MakeFormCard(Object* canvas, Vec2 size, float y) {
  Object* card = MakeBox(canvas, "form", {0.5f, 0.5f}, {0, y}, size);
  auto* face = AddPanel(card, Palette::Cream, 48);
  face->outlineWidth = 8;
  face->outline = Palette::Sun;
  return card;
}

std::string TextOf(const nlohmann::json& record, const char* key) {
  if (!record.is_object()) return "";
  auto it = record.find(key);
  // The type is tested before get, which throws on a number or null, so a record with an odd field
  // reads as empty text instead of ending the callback.
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void MakeCaption(Object* parent, const std::string& text, Vec2 position, float width) {
  AddText(MakeBox(parent, "caption", {0.5f, 0.5f}, position, {width, 56}), text, 40, Palette::Ink, TextAlign::Left);
}

void ShowErrorDialog(const std::string& title, const std::string& message) {
  auto* dialog = DialogOverlay::getInstance();
  if (!dialog) return;
  dialog->ShowDialog(title, message, true, "OK", false, "", "ERROR", [] {
    // The overlay is looked up again when "OK" is tapped, since the dialog pointer from above may
    // no longer be valid by then.
    if (auto* d = DialogOverlay::getInstance()) d->HideDialog();
  });
}

void GoTo(const std::string& route) {
  if (auto* routes = UIRouteController::getInstance()) routes->InvokeRoute(route);
}

void PlayPhrase(const std::string& key) {
  if (auto clip = FeedbackBank::GetPhrase(key)) AudioController::PlayVoice(clip);
}

void OptionStepper::Awake() {
  // Both arrows read value at the moment of the tap and leave the range check to SetValue.
  if (previous) previous->AddListener([this] { SetValue(value - 1); });
  if (next) next->AddListener([this] { SetValue(value + 1); });
}

void OptionStepper::SetValue(int v) {
  const int last = options.empty() ? 0 : static_cast<int>(options.size()) - 1;
  // With three options last is 2, so 5 becomes 2 and -1 becomes 0. An empty list gives last = 0,
  // which keeps value at 0 rather than -1.
  v = std::max(0, std::min(v, last));
  // A request that ends on the same index, such as one past the end, does not reach
  // onValueChanged. Otherwise value is stored before the call, so the callback already sees the
  // new choice in Current().
  if (v == value) return;
  value = v;
  if (onValueChanged) onValueChanged(value);
}

const std::string& OptionStepper::Current() const {
  // Current() returns a reference, so the empty result has to outlive the call. It is used for an
  // empty list, or when options was replaced by a shorter list than value points into.
  static const std::string none;
  return value >= 0 && value < static_cast<int>(options.size()) ? options[value] : none;
}

void OptionStepper::LateUpdate() {
  // Refreshed each frame because options and value are public: a screen can assign them directly
  // and the text and arrows still follow.
  if (shown) shown->text = Current();
  const int last = static_cast<int>(options.size()) - 1;
  if (previous) previous->interactable = value > 0;
  // For an empty list last is -1, so 0 < -1 fails and both arrows are disabled.
  if (next) next->interactable = value < last;
}

void OptionStepper::OnCloned(const CloneMap& map) {
  // A cloned stepper has to drive its own text and arrows, so each reference is mapped from the
  // template's part to the matching part of the copy.
  shown = map.Remap(shown);
  previous = map.Remap(previous);
  next = map.Remap(next);
}

OptionStepper* MakeOptionStepper(Object* parent, const std::string& name, Vec2 position, float width) {
  Object* box = MakeBox(parent, name, {0.5f, 0.5f}, position, {width, 120});
  auto* face = AddPanel(box, Palette::White, 24);
  face->outlineWidth = 6;
  face->outline = Palette::Ink.WithAlpha(0.35f);
  Button* prev = MakeButton(box, name + "Previous", "<", {0, 0.5f}, {60, 0}, {100, 100}, Palette::Blue, 60);
  Button* next = MakeButton(box, name + "Next", ">", {1, 0.5f}, {-60, 0}, {100, 100}, Palette::Blue, 60);
  // Each arrow is 100 wide and centred 60 from its edge, so it reaches 110 inwards. Taking 260 off
  // the width leaves a gap of 20 on both sides: a 600 wide stepper has 340 for the text.
  Text* shown = AddText(MakeBox(box, name + "Value", {0.5f, 0.5f}, {0, 0}, {width - 260, 110}), "", 56, Palette::Ink);
  auto* stepper = box->AddComponent<OptionStepper>();
  // These references must be set before Awake runs, because Awake skips a null button and that
  // arrow would never get its listener.
  stepper->shown = MakeRef(shown);
  stepper->previous = MakeRef(prev);
  stepper->next = MakeRef(next);
  return stepper;
}

}  // namespace Marblemoor
