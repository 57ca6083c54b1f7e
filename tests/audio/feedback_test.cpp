// Recorded lines by key, the music switch, the feedback form and helpers.
#include <gtest/gtest.h>

#include "audio/feedback.h"
#include "audio/feedback_bank.h"
#include "audio/music_switch.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "platform/usage.h"
#include "shell/form_field.h"
#include "shell/shell_hooks.h"
#include "tests/audio/audio_fixture.h"

using Marblemoor::FeedbackBank;
using audiotest::LogCount;

namespace {

// Runs the line bank, the music switch, the feedback form and two small scene components inside
// the audio fixture's engine. Tests act through the public calls or hooks, let frames pass with
// Run where components must start, then read back recorded plays, log lines, preferences and usage
// events. Preferences have to be written before the stored state is applied, and static hooks set
// by a test outlive its local variables unless they are cleared.
class FeedbackTest : public audiotest::AudioFixture {};

TEST_F(FeedbackTest, GroupsAndExactKeys) {
  struct Case {
    std::shared_ptr<platform::AudioClip> (*get)(const std::string&);
    const char* key;
    const char* path;  // null: nothing found
  };
  // A key must match in case and belong to the group asked: "Positive" and "welcometomm" differ
  // from real keys only in case, and "whoops" exists only under Warning here. The
  // "../Phrase/welcometoMM" key would lead from Instruction to a phrase that exists, yet it must
  // find nothing, so a key cannot climb out of its group's folder.
  for (Case c : {Case{&FeedbackBank::GetTone, "positive", "Feedback/Tone/wav/positive"},
                 Case{&FeedbackBank::GetTone, "negative", "Feedback/Tone/wav/negative"},
                 Case{&FeedbackBank::GetPhrase, "welcometoMM", "Feedback/Phrase/welcometoMM"},
                 Case{&FeedbackBank::GetWarning, "whoops", "Feedback/Warning/whoops"},
                 Case{&FeedbackBank::GetInstruction, "build_letters", "Feedback/Instruction/build_letters"},
                 Case{&FeedbackBank::GetTone, "Positive", nullptr},
                 Case{&FeedbackBank::GetPhrase, "welcometomm", nullptr},
                 Case{&FeedbackBank::GetPhrase, "whoops", nullptr},  // a warning, not a phrase
                 Case{&FeedbackBank::GetInstruction, "../Phrase/welcometoMM", nullptr},
                 Case{&FeedbackBank::GetInstruction, "", nullptr}}) {
    SCOPED_TRACE(c.key);
    auto clip = c.get(c.key);
    if (c.path) {
      ASSERT_NE(clip, nullptr);
      EXPECT_EQ(clip->name, c.path);
      EXPECT_GT(clip->length(), 0.f);
    } else {
      EXPECT_EQ(clip, nullptr);
    }
  }
  // The general getter takes the folder below Feedback, which for tones is the two-part
  // "Tone/wav".
  EXPECT_NE(FeedbackBank::GetFeedback("Tone/wav", "positive"), nullptr);
}

TEST_F(FeedbackTest, AMissingLineGivesNoClipOneLogLineAndPlaysNothing) {
  // Clearing the log first makes the count below cover only this test's lookups: two misses of the
  // same key, one line.
  platform::Log::ClearRecent();
  EXPECT_EQ(FeedbackBank::GetWarning("nosuchline"), nullptr);
  EXPECT_EQ(FeedbackBank::GetWarning("nosuchline"), nullptr);
  EXPECT_EQ(LogCount("nosuchline"), 1);
  // The null clip goes straight into PlayVoice, so callers may pass on a failed lookup without
  // checking it.
  Marblemoor::AudioController::PlayVoice(FeedbackBank::GetWarning("nosuchline"));
  EXPECT_TRUE(audio->plays().empty());
}

TEST_F(FeedbackTest, TheShellSpeaksWarningsThroughTheVoicePlayer) {
  ASSERT_TRUE(Lumora::UI::ShellHooks::playWarning);  // wired by the base scene
  Lumora::UI::ShellHooks::playWarning("whoops");
  ASSERT_EQ(audio->PlaysOn("soundVoices").size(), 1u);
  EXPECT_EQ(audio->PlaysOn("soundVoices")[0].clip, "Feedback/Warning/whoops");
}

TEST_F(FeedbackTest, MusicStoredOffStartsSilentAndTogglingOnMakesItAudible) {
  // Zero means off. It is stored before ApplyStoredState reads it, and applying it also records
  // the mute event.
  engine->prefs().SetInt("musicState", 0);
  Marblemoor::MusicSwitch::ApplyStoredState();
  EXPECT_FALSE(Marblemoor::MusicSwitch::IsOn());
  EXPECT_TRUE(engine->usage().Has("all.mute"));
  Marblemoor::AudioHooks::currentWorldTheme = [] { return std::string("forest"); };
  Marblemoor::AudioController::PlayWorldTheme();
  ASSERT_NE(music->clip(), nullptr);
  // Off means inaudible, not stopped: the theme is loaded and playing, and its play is recorded as
  // not audible.
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FALSE(music->audible());
  ASSERT_EQ(audio->PlaysOn("soundBackground").size(), 1u);
  EXPECT_FALSE(audio->PlaysOn("soundBackground")[0].audible);
  Run(1);
  // Toggle returns the new state. After the one second run above, the position is near 1 s rather
  // than 0, so switching on reveals music that kept running instead of starting it again.
  EXPECT_TRUE(Marblemoor::MusicSwitch::Toggle());
  EXPECT_TRUE(music->audible());
  EXPECT_NEAR(music->time(), 1.f, 0.02f);  // the loaded music, where it had got to
  // The default of -1 tells a missing key apart from a stored 0 or 1.
  EXPECT_EQ(engine->prefs().GetInt("musicState", -1), 1);
  EXPECT_TRUE(engine->usage().Has("all.unmute"));
}

TEST_F(FeedbackTest, TheControllerStartsMutedWhenMusicWasStoredOff) {
  // The fixture's controller already exists, so its scene is unloaded and given time to go. The
  // preference is then set before the reload, so that the new controller finds music off when it
  // starts.
  engine->UnloadSceneAsync("UI");
  Run(0.1);
  engine->prefs().SetInt("musicState", 0);
  engine->LoadSceneNow("UI");
  Run(0.05);
  auto* fresh = Marblemoor::AudioController::getInstance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->soundBackground->enabled());
  Marblemoor::MusicSwitch::ApplyStoredState();  // the top bar applying it again changes nothing
  EXPECT_FALSE(fresh->soundBackground->enabled());
}

TEST_F(FeedbackTest, MusicStateOtherThanZeroLeavesMusicOn) {
  for (const char* stored : {"", "1", "missing"}) {
    SCOPED_TRACE(stored);
    // Deleting first keeps the previous round's value out of the "missing" round. An empty stored
    // string is a separate case from no key at all.
    engine->prefs().DeleteKey("musicState");
    if (std::string(stored) != "missing") engine->prefs().SetString("musicState", stored);
    Marblemoor::MusicSwitch::ApplyStoredState();
    EXPECT_TRUE(Marblemoor::MusicSwitch::IsOn());
  }
}

TEST_F(FeedbackTest, FormSendsLowerCaseValidEmailOrEmptyAndDashesForNoAnswer) {
  std::vector<Marblemoor::QuestionAnswer> sent;
  std::string sentEmail = "unset";
  int sends = 0;
  Marblemoor::Feedback::uploadFeedback = [&](const std::vector<Marblemoor::QuestionAnswer>& qa,
                                             const std::string& email) {
    sent = qa;
    sentEmail = email;
    ++sends;
  };
  // Mixed case on purpose: the field shows the address as the account gives it, and only the sent
  // copy is in lower case.
  Marblemoor::Feedback::accountEmail = [] { return std::string("Parent@Example.com"); };
  platform::Object* form = engine->CreateObject("Form");
  auto* input = engine->CreateObject("Email", form)->AddComponent<platform::InputField>();
  auto* feedback = form->AddComponent<Marblemoor::Feedback>();
  feedback->emailInput = platform::MakeRef(input);
  // Builds one form row with its question text. A null answer leaves the field's answer reference
  // unset, which is the case the form reports as two dashes.
  auto row = [&](const char* name, const char* question, const char* answer) {
    platform::Object* o = engine->CreateObject(name, form);
    auto* field = o->AddComponent<Lumora::UI::FormField>();
    auto* q = engine->CreateObject("Q", o)->AddComponent<platform::Text>();
    q->text = question;
    field->question = platform::MakeRef(q);
    if (answer) {
      auto* a = engine->CreateObject("A", o)->AddComponent<platform::Text>();
      a->text = answer;
      field->answer = platform::MakeRef(a);
    }
  };
  row("Row1", "How fun?", "Very");
  row("Row2", "Anything else?", nullptr);
  Run(0.05);
  EXPECT_EQ(input->text, "Parent@Example.com");  // filled in at start
  feedback->SubmitFeedback();
  // Answers arrive in the order the rows were created, unanswered ones included.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].question, "How fun?");
  EXPECT_EQ(sent[0].answer, "Very");
  EXPECT_EQ(sent[1].question, "Anything else?");
  EXPECT_EQ(sent[1].answer, "--");
  EXPECT_EQ(sentEmail, "parent@example.com");
  // An invalid address does not hold back the form: the send count still rises to 2, with an empty
  // email in place of the bad text.
  input->SetText("not an address");
  feedback->SubmitFeedback();
  EXPECT_EQ(sends, 2);
  EXPECT_EQ(sentEmail, "");
  // The upload hook refers to local variables of this test, so it must not stay set once they are
  // gone.
  Marblemoor::Feedback::uploadFeedback = nullptr;
  Marblemoor::Feedback::accountEmail = nullptr;
}

TEST_F(FeedbackTest, SceneHelpers) {
  platform::Object* panel = engine->CreateObject("FeedbackPanel");
  // The opener holds a reference to the panel from before the first frame. Once it has started,
  // the panel is inactive without the test switching it off.
  engine->CreateObject("Opener")->AddComponent<Marblemoor::EnableFeedback>()->feedback = panel->SelfRef();
  Run(0.05);
  EXPECT_FALSE(panel->activeSelf());
  platform::Log::ClearRecent();
  engine->CreateObject("Idle")->AddComponent<Marblemoor::GameIdle>()->displayIdle();
  EXPECT_EQ(LogCount("displayIdle() has not been implemented!"), 1);
}

}  // namespace
