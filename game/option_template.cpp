/*
 * Builds the option template in code: a root that takes touches and an "object" child that carries
 * the skin, picture, word and loudspeaker. The clips animate that child while a game places and
 * scales the root, so neither overwrites the other. The Refs set here are what Option::OnCloned
 * remaps in a copy. Picture, word and loudspeaker start switched off; SetItemProperties turns on
 * what the item has, and ArrangeFace then reads those switches to settle the layout.
 */
#include "game/option_template.h"

#include <algorithm>

#include "game/drag_functionality.h"
#include "game/effects_on_click.h"
#include "game/effects_on_event.h"
#include "game/option.h"
#include "platform/image.h"
#include "platform/renderer2d.h"
#include "platform/touch_area.h"
#include "shell/event_constants.h"

namespace Marblemoor {

using namespace platform;

std::shared_ptr<const AnimatorController> OptionAnimatorController() {
  // Built on the first call and then shared by every template, which is why it is handed out as
  // const.
  static std::shared_ptr<const AnimatorController> controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "OptionController";
    c->parameters = {{"Drag", AnimParamType::Bool},      {"Accept", AnimParamType::Trigger},
                     {"Reject", AnimParamType::Trigger}, {"Submit", AnimParamType::Trigger},
                     {"Clear", AnimParamType::Trigger},  {"Exit", AnimParamType::Trigger},
                     {"Hint", AnimParamType::Trigger}};
    auto clip = [](std::string name, float length, bool loop, std::vector<AnimTrack> tracks, float rate = 0) {
      auto k = std::make_shared<AnimClip>();
      k->name = std::move(name);
      k->length = length;
      k->loop = loop;
      k->tracks = std::move(tracks);
      k->sampleRate = rate;
      return k;
    };
    AnimLayer base;
    // Idle starts and ends at 0, so its loop has no jump. Accept ends at scale 1 and Reject at
    // offset 0, which lets them hand back to Idle smoothly. Drag ends enlarged at 1.1.
    base.states = {
        {"Idle", clip("idle", 2.4f, true, {{"object", AnimProperty::PositionY, {{0, 0}, {1.2f, 0.08f}, {2.4f, 0}}}}, 10)},
        {"Drag", clip("drag", 0.15f, false, {{"object", AnimProperty::Scale, {{0, 1}, {0.15f, 1.1f}}}})},
        {"Accept", clip("accept", 0.45f, false,
                        {{"object", AnimProperty::Scale, {{0, 1}, {0.15f, 1.18f}, {0.45f, 1}}}})},
        {"Reject", clip("reject", 0.5f, false,
                        {{"object", AnimProperty::PositionX,
                          {{0, 0}, {0.08f, -0.18f}, {0.2f, 0.18f}, {0.32f, -0.12f}, {0.42f, 0.08f}, {0.5f, 0}}}})},
    };
    using M = AnimCondition::Mode;
    // Drag is a bool followed both ways: set it leads from Idle to Drag, cleared it leads back.
    // Accept and Reject return to Idle with no parameter to wait for.
    base.transitions = {{"", "Accept", {{"Accept", M::If}}},
                        {"", "Reject", {{"Reject", M::If}}},
                        {"Accept", "Idle", {}, true, 1},
                        {"Reject", "Idle", {}, true, 1},
                        {"Idle", "Drag", {{"Drag", M::If}}},
                        {"Drag", "Idle", {{"Drag", M::IfNot}}}};
    c->layers.push_back(base);
    return c;
  }();
  return controller;
}

Object* BuildOptionTemplate(Object* parent, const std::string& name, const OptionLook& look) {
  Engine& e = *Engine::Current();
  Object* root = e.CreateObject(name, parent);
  root->SetActive(false);
  root->SetTag("Option");
  auto* option = root->AddComponent<Option>();
  option->root = root->SelfRef();

  Object* body = e.CreateObject("object", root);
  Object* skinObj = e.CreateObject("skin", body);
  auto* skin = skinObj->AddComponent<SpriteRenderer>();
  // Drawn from SVG at about its size on a 1920 x 1080 screen.
  const int side = static_cast<int>(std::max(look.size.x, look.size.y) * 112);
  // The default 3.6 by 3.6 look gives a side of 403, cut down from 403.2. With no skin path the
  // sprite stays null, and a game can set one through option->skin.
  skin->sprite = look.skin.empty() ? nullptr : LoadSpriteResource(look.skin, side);
  skin->size = look.size;
  option->skin = MakeRef(skin);

  Object* pictureObj = e.CreateObject("image", body);
  // Depth inside the body runs from picture at -0.1 to plate at -0.15 (-0.2 plus its own 0.05) to
  // word at -0.2, so the plate lies behind the word but before the picture.
  pictureObj->SetLocalPosition({0, look.pictureY, -0.1f});
  pictureObj->SetActive(false);
  auto* picture = pictureObj->AddComponent<SpriteRenderer>();
  picture->size = look.pictureSize;
  option->image = MakeRef(picture);

  Object* textObj = e.CreateObject("text", body);
  textObj->SetLocalPosition({0, look.textY, -0.2f});
  textObj->SetActive(false);
  auto* text = textObj->AddComponent<TextMesh>();
  text->fontSize = look.fontSize;
  text->color = Color::Rgb(51, 40, 74);
  option->textMesh = MakeRef(text);
  // The plate behind the word, one unit wide before the option widens it.
  Object* plateObj = e.CreateObject("background", textObj);
  plateObj->SetLocalPosition({0, 0, 0.05f});
  auto* plate = plateObj->AddComponent<ShapeRenderer>();
  // SetItemProperties stretches this by the word's width, so 1.3 leaves about 15 percent of that
  // width free on either side. Being a child of the text, the plate shows, moves and grows with
  // it.
  plate->size = {1.3f, look.fontSize * 1.35f};
  plate->cornerRadius = look.fontSize * 0.4f;
  plate->color = Color::Rgb(255, 255, 255, 0.92f);
  option->background = plateObj->SelfRef();

  Object* iconObj = e.CreateObject("audioIcon", body);
  iconObj->SetLocalPosition({0, 0, -0.1f});
  iconObj->SetActive(false);
  auto* icon = iconObj->AddComponent<SpriteRenderer>();
  icon->sprite = LoadSpriteResource("Interface/speaker", side / 2);
  icon->size = {look.size.x * 0.5f, look.size.y * 0.5f};
  option->audioIcon = iconObj->SelfRef();

  // The word and its plate are not listed, so they keep their colours when the option is tinted.
  option->renderers = {MakeRef<Renderer2D>(skin), MakeRef<Renderer2D>(picture), MakeRef<Renderer2D>(icon)};

  auto* area = root->AddComponent<TouchArea2D>();
  // A 3.6 wide option takes touches over 3.24, so its outer rim does not react.
  area->size = {look.size.x * 0.9f, look.size.y * 0.9f};
  option->objectCollider = MakeRef(area);

  auto* click = root->AddComponent<EffectsOnClick>();
  click->option = MakeRef(option);
  option->onClick = MakeRef(click);

  auto* anim = root->AddComponent<Animator>();
  anim->SetController(OptionAnimatorController());
  option->anim = MakeRef(anim);
  // One listener per verdict turns the event into a trigger on this option's own animator.
  for (auto [event, trigger] : {std::pair{EventConstants::questionCorrect, "Accept"},
                                std::pair{EventConstants::questionIncorrect, "Reject"}}) {
    auto* fx = root->AddComponent<EffectsOnEvent>();
    fx->eventName = std::string(event);
    fx->parameterName = trigger;
    fx->animatorsToTrigger = {MakeRef(anim)};
  }

  // Without dragging, dragFunc stays empty, so callers must test it before use.
  if (look.draggable) {
    auto* drag = root->AddComponent<DragFunctionality>();
    drag->option = MakeRef(option);
    option->dragFunc = MakeRef(drag);
  }
  return root;
}

void ArrangeFace(Option& option, const OptionLook& look) {
  SpriteRenderer* picture = option.image.get();
  TextMesh* text = option.textMesh.get();
  // Goes by what is switched on, not by what the stage asked for: an item lacking its picture
  // counts as showing none.
  const bool showsPicture = picture && picture->object().activeSelf();
  const bool showsWord = text && text->object().activeSelf();
  if (!showsPicture && !showsWord) {
    EffectsOnClick* click = option.onClick.get();
    if (click && click->audioClip)
      if (Object* icon = option.audioIcon.get()) icon->SetActive(true);
    return;
  }
  // With both shown, the template's places already fit; only a word on its own is rearranged.
  if (!showsWord || showsPicture) return;
  Vec3 p = text->object().localPosition();
  text->object().SetLocalPosition({p.x, 0, p.z});
  // As large as fits: up to 1.6 times, never wider than most of the body.
  const float width = text->LaidOutSize().x;
  // On a 3.6 wide body the limit is 3.06. A word 1.5 wide would reach 2.04 and is held to 1.6, one
  // 2.5 wide grows 1.224 times, and one 4 wide gives 0.765, which the next line lifts to 1, so a
  // word keeps at least its template size.
  float grow = width > 0 ? std::min(1.6f, 0.85f * look.size.x / width) : 1.6f;
  grow = std::max(grow, 1.f);
  text->object().SetLocalScale({grow, grow, 1});
}

}  // namespace Marblemoor
