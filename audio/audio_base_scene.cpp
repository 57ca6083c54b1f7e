/*
 * Builds the audio objects of the base scene and connects the shell's hooks to them. Without a
 * running engine it logs an error and leaves the scene and the hooks untouched.
 */
#include "audio/audio_base_scene.h"

#include "audio/audio_controller.h"
#include "audio/feedback_bank.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "shell/shell_hooks.h"

namespace Marblemoor {

void AddAudioToBaseScene(platform::Scene& scene) {
  platform::Engine* engine = platform::Engine::Current();
  if (!engine) {
    platform::Log::Error("The audio controller needs a running engine");
    return;
  }
  platform::AudioSystem::Of(*engine);
  platform::Object* root = engine->CreateObjectIn(scene, "AudioController");
  // Each player sits on its own child object, so music, speech and effects can have separate clips
  // and volumes.
  auto player = [&](const char* name) {
    return platform::MakeRef(engine->CreateObject(name, root)->AddComponent<platform::AudioPlayer>());
  };
  auto background = player("soundBackground");
  auto voices = player("soundVoices");
  auto efx = player("soundEFX");
  auto efx2 = player("soundEFX2");
  auto* controller = root->AddComponent<AudioController>();
  controller->soundBackground = background;
  controller->soundVoices = voices;
  controller->soundEFX = efx;
  controller->soundEFX2 = efx2;
  engine->CreateObjectIn(scene, "FeedbackBank")->AddComponent<FeedbackBank>();
  // The hooks capture nothing and reach the controller through static methods, so they don't hold
  // on to objects made here. The warning clip is looked up anew on each call.
  Lumora::UI::ShellHooks::playWorldTheme = [] { AudioController::PlayWorldTheme(); };
  Lumora::UI::ShellHooks::playWarning = [](const std::string& key) {
    AudioController::PlayVoice(FeedbackBank::GetWarning(key));
  };
}

}  // namespace Marblemoor
