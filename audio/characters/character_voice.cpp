/*
 * Connects the audio controller to the character rigs. Install sets a hook that looks an actor up
 * in the registry and wraps it in a RigSpeaker, which turns talk requests into animator calls.
 * Speak starts a clip and then asks for the talking animation. Until Install has run, the hook
 * does not lead to the registry.
 */
#include "audio/characters/character_voice.h"

#include "audio/audio_controller.h"
#include "audio/audio_hooks.h"
#include "audio/characters/actor_reference.h"
#include "audio/characters/check_state.h"

namespace Marblemoor {

using namespace platform;

namespace {
class RigSpeaker : public SpeakingCharacter {
 public:
  explicit RigSpeaker(ActorReference& r) : anim_(r.anim), checker_(MakeRef(r.object().GetComponent<CheckState>())) {}
  bool alive() const override { return static_cast<bool>(anim_); }
  bool hasAnimator() const override { return static_cast<bool>(anim_); }
  // checkState answers true when the current state is not listed, hence the negation; a character
  // without a checker is never held back from talking.
  bool inNoTalkState() const override {
    const CheckState* c = checker_.get();
    return c && !c->checkState(c->noTalkStates);
  }
  void SetTalkLayerWeight(float w) override {
    if (Animator* a = anim_.get()) {
      const int layer = a->LayerIndex("Talk Layer");
      if (layer >= 0) a->SetLayerWeight(layer, w);
    }
  }
  void SetTalking(bool on) override {
    if (Animator* a = anim_.get()) a->SetBool("Talking", on);
  }

 private:
  Ref<Animator> anim_;
  Ref<CheckState> checker_;
};
}  // namespace

void CharacterVoice::Install() {
  AudioHooks::findCharacter = [](Actor kind) -> std::shared_ptr<SpeakingCharacter> {
    ActorReference* r = ActorReference::GetActor(kind);
    if (!r) return nullptr;
    return std::make_shared<RigSpeaker>(*r);
  };
}

void CharacterVoice::Speak(const std::shared_ptr<AudioClip>& clip, Actor actor) {
  if (!clip) return;
  AudioController::PlayVoice(clip, actor);
  // Without a controller instance the clip is still handed to PlayVoice and only the mouth
  // movement is left out.
  if (AudioController* c = AudioController::getInstance()) c->animate_Speaking(clip->length(), actor);
}

}  // namespace Marblemoor
