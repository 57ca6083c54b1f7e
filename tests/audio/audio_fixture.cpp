/*
 * Gives the audio tests a scratch folder of generated WAV files and a running headless engine. The
 * folder is filled once, before the first test, and removed after the last. Each test then clears
 * the static log, hooks and settings, installs the recording output, loads the scene and steps one
 * frame before it takes the controller and its players. Those are borrowed pointers into objects
 * that die with the engine, so they must not be used after TearDown.
 */
#include "tests/audio/audio_fixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "audio/audio_base_scene.h"
#include "platform/resources.h"
#include "shell/event_manager.h"
#include "shell/shell_hooks.h"

namespace fs = std::filesystem;

namespace audiotest {

namespace {
// The static is filled on the first call, so the folder is wiped once and later calls return the
// same path. The process id keeps test programs running side by side apart.
fs::path& Root() {
  static fs::path root = [] {
    fs::path p = fs::temp_directory_path() / ("mm-audio-test-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
  }();
  return root;
}

class ResourceEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    platform::Resources::SetRoots({Root().string()});
    // Lengths differ so tests can tell the clips apart.
    WriteResource("WorldThemes/MM_BEACH", 18.f);
    WriteResource("WorldThemes/MM_MUD", 16.f);
    WriteResource("WorldThemes/MM_WOOD", 19.f);
    WriteResource("WorldThemes/MM_GENERICMOOR", 17.f);
    WriteResource("WorldThemes/MM_CLOUD", 19.5f);
    // MM_SNOW is left out on purpose: the missing-resource case.
    WriteResource("WorldThemes/MARBLEMOOR_theme_A", 16.f);
    WriteResource("WorldThemes/MARBLEMOOR_theme_B", 16.f);
    WriteResource("Feedback/Tone/wav/positive", 0.5f);
    WriteResource("Feedback/Tone/wav/negative", 0.4f);
    WriteResource("Feedback/Phrase/welcometoMM", 1.5f);
    WriteResource("Feedback/Warning/whoops", 1.f);
    WriteResource("Feedback/Instruction/build_letters", 2.f);
  }
  void TearDown() override { fs::remove_all(Root()); }
};
// Registers during static initialisation, before main can start the tests. GoogleTest owns the
// environment and deletes it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new ResourceEnvironment);

void Put16(std::ofstream& out, uint16_t v) { out.put(char(v & 0xff)).put(char(v >> 8)); }
void Put32(std::ofstream& out, uint32_t v) {
  Put16(out, uint16_t(v & 0xffff));
  Put16(out, uint16_t(v >> 16));
}
}  // namespace

std::shared_ptr<platform::AudioClip> MakeClip(const std::string& name, float seconds, int rate) {
  auto clip = std::make_shared<platform::AudioClip>();
  clip->name = name;
  clip->sampleRate = rate;
  clip->channels = 1;
  clip->samples.assign(static_cast<size_t>(std::lround(seconds * rate)), 0);
  return clip;
}

void WriteResource(const std::string& path, float seconds) {
  fs::path file = Root() / (path + ".wav");
  fs::create_directories(file.parent_path());
  const int rate = 8000;
  const uint32_t n = static_cast<uint32_t>(std::lround(seconds * rate));
  std::ofstream out(file, std::ios::binary);
  out << "RIFF";
  // The size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the data
  // header make 36. A 0.5 s clip has 4000 samples, so 8000 data bytes and 8036 here.
  Put32(out, 36 + n * 2);
  out << "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, rate);
  Put32(out, rate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out << "data";
  Put32(out, n * 2);
  // Going through int16_t first keeps the two's complement bits of negative samples.
  for (uint32_t i = 0; i < n; ++i) Put16(out, uint16_t(int16_t(1000 * std::sin(i * 0.05))));
}

int LogCount(const std::string& fragment) {
  int n = 0;
  for (const auto& e : platform::Log::Recent())
    if (e.text.find(fragment) != std::string::npos) ++n;
  return n;
}

void AudioFixture::SetUp() {
  platform::Log::SetEcho(false);
  platform::Log::ClearRecent();
  Marblemoor::AudioHooks::Reset();
  Marblemoor::AudioController::ResetSettings();
  engine = std::make_unique<platform::Engine>(platform::EngineOptions{"", true, 7});
  auto out = std::make_unique<platform::HeadlessAudio>();
  // Taken before the move, because out gives up ownership on the next line.
  audio = out.get();
  platform::AudioSystem::Install(*engine, std::move(out));
  engine->RegisterScene("UI", [](platform::Scene& s) {
    platform::Engine::Current()->CreateObjectIn(s, "EventManager")->AddComponent<Marblemoor::EventManager>();
    Marblemoor::AddAudioToBaseScene(s);
  });
  engine->LoadSceneNow("UI");
  engine->Step(1.0 / 60);  // start steps
  controller = Marblemoor::AudioController::getInstance();
  // A fatal failure here leaves SetUp before the null pointer is used, and GoogleTest then skips
  // the test body but still runs TearDown.
  ASSERT_NE(controller, nullptr);
  music = controller->soundBackground.get();
  voices = controller->soundVoices.get();
  efx = controller->soundEFX.get();
  efx2 = controller->soundEFX2.get();
  ASSERT_TRUE(music && voices && efx && efx2);
}

void AudioFixture::TearDown() {
  engine.reset();
  Marblemoor::AudioHooks::Reset();
  Marblemoor::AudioController::ResetSettings();
  Lumora::UI::ShellHooks::Reset();
}

}  // namespace audiotest
