/*
 * Asks a multiplication question and starts a route to another screen when the answer is right.
 * BuildTemplate lays out the pop-up and stores references to its parts, OnCloned points a copy's
 * references at its own parts, and Awake attaches the listeners. Start draws the two factors.
 * Keypad presses edit the same text field as typing, and both the OK button and the Enter keys end
 * in validateAnswer.
 */
#include "accounts/skill_testing_question.h"

#include "accounts/parent_lock.h"
#include "platform/random.h"
#include "platform/ui_system.h"
#include "shell/text_field.h"
#include "shell/ui_controller.h"
#include "shell/ui_route_controller.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

namespace {
// The typed text as a whole number: digits only (leading zeros allowed);
// -1 when it is not one, a large value for more digits than any product.
long long ReadWholeNumber(const std::string& text) {
  if (text.empty()) return -1;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
    // Capping at each digit keeps the next step near 10 billion at most, so even a very long text
    // cannot overflow v.
    if (v > 1000000000LL) v = 1000000000LL;
  }
  return v;
}
// Opens the guarded screen at once, or as soon as a screen load under way
// (the previous screen coming back behind the question) is done, since the
// router takes one load at a time. Runs on the route controller, which
// outlives the pop-up.
Routine OpenWhenFree(std::string route) {
  // The route is a by-value parameter, so the coroutine keeps its own copy across the wait. A
  // reference to validateAnswer's local string would be dead by then.
  co_await WaitUntil{[] { return !Lumora::UI::UIController::curAsync; }};
  if (auto* routes = UIRouteController::getInstance()) routes->InvokeRoute(route);
}
}  // namespace

void SkillTestingQuestion::Awake() {
  if (confirmButton) confirmButton->AddListener([this] { validateAnswer(); });
  if (closeButton) closeButton->AddListener([this] { closeBtn(); });
  for (size_t d = 0; d < keypad.size(); ++d)
    if (keypad[d])
      keypad[d]->AddListener([this, d] {
        // The index in keypad is the digit itself, so entry 7 must be the key that types 7.
        if (answer) answer->TypeText(std::string(1, static_cast<char>('0' + d)));
      });
  if (keypadDelete) keypadDelete->AddListener([this] {
      if (answer) answer->Backspace();
    });
  // Any edit takes the wrong-answer mark away, so it is shown only for the text that was checked.
  if (answer) answer->AddValueChanged([this](const std::string&) { ShowWrong(false); });
}

void SkillTestingQuestion::Start() {
  // With the default 4 and 12 the factors run from 4 to 11, so the products lie between 16 and
  // 121.
  one = Random::Range(min, max);
  two = Random::Range(min, max);
  if (question) question->text = "What is " + std::to_string(one) + " * " + std::to_string(two) + "?";
  ShowWrong(false);
  if (answer)
    if (auto* ui = engine().GetSystem<UISystem>()) ui->Focus(answer.get());
}

void SkillTestingQuestion::Update() {
  auto* ui = engine().GetSystem<UISystem>();
  // Enter counts only while the answer field has the focus, which Start gives it.
  if (ui && answer && answer->focused() && (ui->KeyPressedThisFrame("Return") || ui->KeyPressedThisFrame("Keypad Enter")))
    validateAnswer();
}

void SkillTestingQuestion::ShowWrong(bool on) {
  if (answerShadow) answerShadow->SetEnabled(on);
  if (error) error->SetActive(on);
}

void SkillTestingQuestion::validateAnswer() {
  if (!answer) return;
  const long long typed = ReadWholeNumber(answer->text);
  // An empty or non-numeric text is ignored without the error mark. For 7 * 8, "56" and "056"
  // pass, while "54" shows the mark and leaves the pop-up open.
  if (typed < 0) return;
  if (typed != static_cast<long long>(one) * two) {
    ShowWrong(true);
    return;
  }
  // Copied before the pop-up is destroyed, so the route no longer depends on this component.
  const std::string route = destinationRoute;
  // Falls back to this component's own object when the question is unset or has no parent.
  Object* popUp = question && question->object().parent() ? question->object().parent() : &object();
  engine().Destroy(popUp);
  ParentLock::skillQuestionAsked = true;
  if (!route.empty())
    if (auto* routes = UIRouteController::getInstance()) routes->StartRoutine(OpenWhenFree(route));
}

// Neither starts the route nor sets ParentLock::skillQuestionAsked; only a right answer does.
void SkillTestingQuestion::closeBtn() { engine().Destroy(&object()); }

Object* SkillTestingQuestion::BuildTemplate(Engine& e) {
  Object* root = e.CreateTemplate("SkillQuestionPopUp");
  root->AddComponent<RectTransform>()->Stretch();
  root->AddComponent<Canvas>()->sortOrder = 90;  // over every screen, under the dialog
  auto* q = root->AddComponent<SkillTestingQuestion>();
  AddPanel(MakeFill(root, "backdrop"), Color{0.08f, 0.08f, 0.16f, 0.62f});
  Object* card = MakeBox(root, "card", {0.5f, 0.5f}, {0, 0}, {1100, 820});
  auto* face = AddPanel(card, Palette::Cream, 48);
  face->outlineWidth = 8;
  face->outline = Palette::Sun;
  AddText(MakeBox(card, "title", {0.5f, 1}, {0, -70}, {800, 70}), "For grown-ups", 44, Palette::Berry);
  Button* close = MakeButton(card, "closeButton", "X", {1, 1}, {-75, -75}, {100, 100}, Palette::Orange, 56);
  q->closeButton = MakeRef(close);
  // The question sits on the pop-up's root: a right answer removes its parent.
  q->question = MakeRef(AddText(MakeBox(root, "question", {0.5f, 0.5f}, {0, 230}, {1000, 110}), "", 80, Palette::Ink));
  auto* shadow = AddPanel(MakeBox(card, "answerShadow", {0.5f, 0.5f}, {-170, 90}, {490, 160}), Palette::Red, 36);
  shadow->raycastTarget = false;
  q->answerShadow = MakeRef(shadow);
  InputField* field = MakeTextField(card, "answer", "Answer", {0.5f, 0.5f}, {-170, 90}, {460, 130}, 64);
  field->digitsOnly = true;
  // Four digits leave room for the largest default product, 121, and a leading zero.
  field->characterLimit = 4;
  q->answer = MakeRef(field);
  q->confirmButton = MakeRef(MakeButton(card, "confirmButton", "OK", {0.5f, 0.5f}, {230, 90}, {300, 130}, Palette::Grass, 60));
  Object* error = MakeBox(card, "error", {0.5f, 0.5f}, {0, -15}, {900, 60});
  AddText(error, "That is not it. Try again.", 40, Palette::Red);
  q->error = error->SelfRef();
  // A keypad for touch screens: 1 2 3 4 5 6 / 7 8 9 0 and delete.
  const int order[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  q->keypad.resize(10);
  for (int i = 0; i < 10; ++i) {
    const int d = order[i];
    // Six keys fill the upper row, and the other four start again at the left. Digit 0 is i = 9,
    // so x = -400 + 160 * 3 = 80, which leaves the right end of the lower row to the wider delete
    // key.
    const float x = -400.f + 160.f * static_cast<float>(i % 6);
    const float y = i < 6 ? -130.f : -270.f;
    // Stored by digit, not by place on the card, because Awake types the index.
    q->keypad[d] = MakeRef(MakeButton(card, "key" + std::to_string(d), std::to_string(d), {0.5f, 0.5f}, {x, y},
                                      {140, 120}, Palette::Blue, 60));
  }
  q->keypadDelete = MakeRef(MakeButton(card, "keyDelete", "Delete", {0.5f, 0.5f}, {320, -270}, {300, 120},
                                       Palette::Hill, 48));
  return root;
}

// The copied references still name the template's parts until they are remapped. A new reference
// member needs its own line here, or a copy would act on the template.
void SkillTestingQuestion::OnCloned(const CloneMap& map) {
  question = map.Remap(question);
  answer = map.Remap(answer);
  answerShadow = map.Remap(answerShadow);
  error = map.Remap(error);
  confirmButton = map.Remap(confirmButton);
  closeButton = map.Remap(closeButton);
  keypadDelete = map.Remap(keypadDelete);
  for (auto& k : keypad) k = map.Remap(k);
}

}  // namespace Marblemoor
