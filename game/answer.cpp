/*
 * Fills a marker with an item's sound, word and picture, and turns the right and wrong answer
 * events into animation triggers. SetItem only switches parts on, so it relies on the word,
 * picture and speaker icon being inactive beforehand. The marker listens for the two events only
 * between OnEnable and OnDisable.
 */
#include "game/answer.h"

#include "audio/audio_controller.h"
#include "game/effects_on_click.h"
#include "game/game_utils.h"
#include "shell/animation_constants.h"
#include "shell/event_constants.h"
#include "shell/event_manager.h"

namespace Marblemoor {

using namespace platform;
using Lumora::UI::AnimationConstants;

// Points the clone's references at its own parts; otherwise filling the clone could change the
// original's.
void Answer::OnCloned(const CloneMap& map) {
  onClick = map.Remap(onClick);
  textMesh = map.Remap(textMesh);
  image = map.Remap(image);
  audioIcon = map.Remap(audioIcon);
  anim = map.Remap(anim);
  bubble = map.Remap(bubble);
}

void Answer::SetItem(const Stage& stage, const Item& item, const OptionContent& contents) {
  // Sound depends on the click handler: with onClick empty, neither the voice nor the speaker icon
  // appears.
  if (contents.hasAudio)
    if (EffectsOnClick* click = onClick.get()) {
      if (item.audioFile) {
        click->audioClip = item.audioFile;
        AudioController::PlayVoice(item.audioFile);
      }
      // The speaker icon stands in when sound is the only content; with a word or picture too, it
      // stays off.
      if (!contents.hasText && !contents.hasImage)
        if (Object* icon = audioIcon.get()) icon->SetActive(true);
    }
  if (contents.hasText && !item.text.empty())
    if (TextMesh* text = textMesh.get()) {
      text->text = GameUtils::GetCase(item.text, stage.answerCase);
      if (!GameUtils::defaultFont.empty()) text->font = GameUtils::defaultFont;
      text->object().SetActive(true);
    }
  if (contents.hasImage && item.image)
    if (SpriteRenderer* pic = image.get()) {
      pic->sprite = item.image;
      pic->object().SetActive(true);
    }
  // Comes last, so the content is in place before the bubble shows.
  if (Object* b = bubble.get()) b->SetActive(true);
}

void Answer::Correct() {
  if (Animator* a = anim.get()) a->SetTrigger(std::string(AnimationConstants::accept));
}

void Answer::Incorrect() {
  if (Animator* a = anim.get()) a->SetTrigger(std::string(AnimationConstants::reject));
}

void Answer::OnEnable() {
  EventManager::StartListening(std::string(EventConstants::questionCorrect), {this, "Answer.Correct", [this] { Correct(); }});
  EventManager::StartListening(std::string(EventConstants::questionIncorrect),
                               {this, "Answer.Incorrect", [this] { Incorrect(); }});
}

void Answer::OnDisable() {
  // The callback is null here, so the owner and label must stay the same as those given in
  // OnEnable.
  EventManager::StopListening(std::string(EventConstants::questionCorrect), {this, "Answer.Correct", nullptr});
  EventManager::StopListening(std::string(EventConstants::questionIncorrect), {this, "Answer.Incorrect", nullptr});
}

}  // namespace Marblemoor
