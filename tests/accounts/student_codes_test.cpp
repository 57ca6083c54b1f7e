// The code screens' rules without a service: slots and the Next button,
// Delete, positional player codes, the remembered classes in the
// preferences, the class names shown, the player cards made from a roster
// and the avatar names.
#include <gtest/gtest.h>

#include <memory>

#include "accounts/avatar_controller.h"
#include "accounts/signin/class_select_screen.h"
#include "accounts/signin/enter_code.h"
#include "accounts/signin/player_select_screen.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/usage.h"

namespace {

using namespace platform;
using Marblemoor::CodeButton;
using Marblemoor::CodeType;
using Marblemoor::EnterCode;

// Works on a bare engine with one empty scene. EnterCode keeps its class lists in static members
// and in the engine's preferences, so both are cleared around each test.
class StudentCodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<Engine>(EngineOptions{"", true, 3});
    engine->RegisterScene("S", [](Scene&) {});
    scene = engine->LoadSceneNow("S");
    // Also deletes preference keys, so it needs a running engine: here it follows the engine's
    // creation, and in TearDown it comes before the engine is dropped.
    EnterCode::ClearClassCodes();
  }
  void TearDown() override {
    EnterCode::ClearClassCodes();
    engine.reset();
  }
  // A code component with four slots and a Next button, not started.
  EnterCode* MakeCode(CodeType type) {
    Object* o = engine->CreateObjectIn(*scene, "code");
    auto* code = o->AddComponent<EnterCode>();
    code->codeType = type;
    for (int i = 0; i < 4; ++i) {
      Object* icon = engine->CreateObjectIn(*scene, "icon" + std::to_string(i));
      icon->AddComponent<Panel>();
      code->iconArray.push_back(icon->SelfRef());
    }
    code->nextButton = MakeRef(engine->CreateObjectIn(*scene, "next")->AddComponent<Button>());
    // The component has not been started, so its slots are filled in by hand; -1 stands for an
    // empty one. Reset comes last, once the icons, the button and the slots are all in place.
    code->codeArray.assign(4, -1);
    code->Reset();
    return code;
  }
  // The slot matters for player codes only. Class codes fill up in the order of the taps, so their
  // tests leave it at 0.
  static CodeButton Picture(int code, int slot = 0) {
    CodeButton b;
    b.code = code;
    b.index = slot;
    return b;
  }
  std::unique_ptr<Engine> engine;
  Scene* scene = nullptr;
};

TEST_F(StudentCodesTest, ClassCodesFillInOrderAndNextWaitsForTheLastSlot) {
  EnterCode* code = MakeCode(CodeType::Class);
  for (int c : {3, 0, 5}) code->EnterPicture(Picture(c));
  // Three of four slots are filled: the icons up to index 2 show, the last is hidden and Next
  // stays off.
  EXPECT_FALSE(code->nextButton->interactable);
  EXPECT_TRUE(code->iconArray[2]->activeSelf());
  EXPECT_FALSE(code->iconArray[3]->activeSelf());
  code->EnterPicture(Picture(2));
  EXPECT_TRUE(code->nextButton->interactable);
  code->EnterPicture(Picture(4));  // beyond the last slot: ignored
  EXPECT_EQ(code->CodeText(), "3,0,5,2");
  // Clears the fourth slot at once, which shows that the ignored fifth tap did not move the
  // position past the end.
  code->Delete();
  EXPECT_EQ(code->CodeText(), "3,0,5,-1");
  EXPECT_FALSE(code->nextButton->interactable);
  EXPECT_FALSE(code->iconArray[3]->activeSelf());
  code->EnterPicture(Picture(1));
  EXPECT_EQ(code->CodeText(), "3,0,5,1");
}

TEST_F(StudentCodesTest, DeleteWithNothingEnteredOnlySendsTheUsageEvent) {
  EnterCode* code = MakeCode(CodeType::Class);
  code->Delete();
  EXPECT_EQ(engine->usage().Recorded().size(), 1u);
  EXPECT_TRUE(engine->usage().Has("classCode.delete"));
  // The position stays at 0 and does not go below the first slot.
  EXPECT_EQ(code->codeIndex, 0);
  EXPECT_EQ(code->CodeText(), "-1,-1,-1,-1");
}

TEST_F(StudentCodesTest, PlayerCodesArePositional) {
  EnterCode* inOrder = MakeCode(CodeType::Player);
  EnterCode* mixed = MakeCode(CodeType::Player);
  const int pictures[] = {4, 1, 1, 0};
  for (int slot : {0, 1, 2, 3}) inOrder->EnterPicture(Picture(pictures[slot], slot));
  // The taps come as slot 2, 0, 1, 3 with pictures 1, 4, 1, 0, and still read "4,1,1,0" from left
  // to right.
  for (int slot : {2, 0, 1, 3}) mixed->EnterPicture(Picture(pictures[slot], slot));
  EXPECT_EQ(inOrder->CodeText(), "4,1,1,0");
  EXPECT_EQ(mixed->CodeText(), inOrder->CodeText());
  EXPECT_TRUE(mixed->nextButton->interactable);
  // A later tap in the same slot replaces it; Delete empties the last filled slot.
  mixed->EnterPicture(Picture(5, 1));
  EXPECT_EQ(mixed->CodeText(), "4,5,1,0");
  // The last tap was in slot 1, but slot 3 is the one emptied: Delete goes by position, not by the
  // order of the taps.
  mixed->Delete();
  EXPECT_EQ(mixed->CodeText(), "4,5,1,-1");
  EXPECT_FALSE(mixed->nextButton->interactable);
}

TEST_F(StudentCodesTest, RememberedClassesAreStoredOnceAndReadBack) {
  EXPECT_TRUE(EnterCode::Remember("3,0,5,2", "Room \"4\"", "avatar-2"));
  // The code alone decides whether a class is known. The new name and avatar are dropped, as the
  // stored lists below show.
  EXPECT_FALSE(EnterCode::Remember("3,0,5,2", "Room 4 again", "avatar-3"));
  EXPECT_TRUE(EnterCode::Remember("1,1,1,1", "Odd %|% name", "avatar-9"));
  Preferences& p = engine->prefs();
  // Each entry is followed by the separator, the last one too, so reading back must not make an
  // empty class out of the end.
  EXPECT_EQ(p.GetString("codeList"), "3,0,5,2%|%1,1,1,1%|%");
  // Names are saved in quotes with inner quotes escaped. A separator inside a name would split it
  // in two, so "%|%" in the second name is stored as "%/%".
  EXPECT_EQ(p.GetString("classList"), "\"Room \\\"4\\\"\"%|%\"Odd %/% name\"%|%");
  EXPECT_EQ(p.GetString("classAvatarList"), "avatar-2%|%avatar-9%|%");
  EXPECT_EQ(p.GetString("PlayerType"), "Student");

  // With the lists in memory emptied and PlayerType deleted, what is found after Load can only
  // have come from the preferences.
  EnterCode::codeList.clear();
  EnterCode::classList.clear();
  EnterCode::avatarList.clear();
  p.DeleteKey("PlayerType");
  EXPECT_TRUE(EnterCode::Load());
  EXPECT_EQ(EnterCode::codeList, (std::vector<std::string>{"3,0,5,2", "1,1,1,1"}));
  EXPECT_EQ(EnterCode::classList.size(), 2u);
  EXPECT_EQ(p.GetString("PlayerType"), "Student");

  EnterCode::ClearClassCodes();
  // Clearing removes the keys themselves, and the Load that follows reports no classes.
  for (const char* key : {"codeList", "classList", "classAvatarList"}) EXPECT_FALSE(p.HasKey(key)) << key;
  EXPECT_TRUE(EnterCode::codeList.empty());
  EXPECT_FALSE(EnterCode::Load());
}

// Both answers to "remember this class?" carry on to the player cards; only
// the first one leaves the class on the device.
TEST_F(StudentCodesTest, RememberingOrNotAClassBothContinueToItsPlayers) {
  struct Case {
    bool remember;
    std::vector<std::string> codes, classes;
  };
  const Case cases[] = {
      {true, {"2,4,0,1"}, {"\"Room 7\""}},
      {false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remember ? "remembered" : "not remembered");
    // Codes, roster, group and usage events outlive the turn, so they are emptied; otherwise the
    // second case could pass on what the first left behind.
    EnterCode::ClearClassCodes();
    Marblemoor::PlayerSelectScreen::roster = nlohmann::json::array();
    EnterCode::groupID.clear();
    engine->usage().Clear();
    EnterCode* code = MakeCode(CodeType::Class);
    // The code to remember is taken from here. The slots of this component are all still -1.
    code->submittedCode = "2,4,0,1";
    // Stands for the service's reply to the code, so both answers can be tried without a request.
    code->tempRes = {{"_id", "g-7"},
                     {"groupName", "Room 7"},
                     {"avatar", "avatar-4"},
                     {"roster", {{{"userType", "Player"}, {"firstName", "Ana"}, {"lastName", "B"}}}}};
    if (c.remember)
      code->RememberClassCode();
    else
      code->DontRememberClassCode();
    EXPECT_EQ(EnterCode::codeList, c.codes);
    EXPECT_EQ(EnterCode::classList, c.classes);
    Preferences& p = engine->prefs();
    // A class that is not remembered leaves no key at all, not an empty list.
    EXPECT_EQ(p.HasKey("codeList"), c.remember);
    EXPECT_EQ(p.HasKey("classList"), c.remember);
    if (c.remember) {
      EXPECT_EQ(p.GetString("codeList"), "2,4,0,1%|%");
      EXPECT_EQ(p.GetString("classAvatarList"), "avatar-4%|%");
    }
    EXPECT_EQ(EnterCode::groupID, "g-7");
    // Ends the turn when the roster is not filled, since its first entry is read next.
    ASSERT_EQ(Marblemoor::PlayerSelectScreen::roster.size(), 1u);
    EXPECT_EQ(Marblemoor::PlayerSelectScreen::roster[0]["firstName"], "Ana");
    EXPECT_TRUE(engine->usage().Has("classCode.success"));
  }
}

TEST_F(StudentCodesTest, AnEmptyClassListLoadsAsNoClassesWhateverTheCodeListHolds) {
  Preferences& p = engine->prefs();
  p.SetString("codeList", "3,0,5,2%|%");
  p.SetString("classList", "");
  // The class names decide the result. The codes are still read into memory, but the player type
  // is not set.
  EXPECT_FALSE(EnterCode::Load());
  EXPECT_FALSE(p.HasKey("PlayerType"));
  EXPECT_EQ(EnterCode::codeList, std::vector<std::string>{"3,0,5,2"});
  EXPECT_TRUE(EnterCode::classList.empty());
}

TEST_F(StudentCodesTest, ASavedClassNameIsShownWithoutItsQuotes) {
  const struct {
    const char* saved;
    const char* shown;
  } cases[] = {{"\"Demo Class\"", "Demo Class"}, {"Demo Class", "Demo Class"}, {"\"\"", ""}, {"\"", ""}};
  // Quotes are taken off when present and a name without them is unchanged. A lone quote gives an
  // empty name, though there is no second one to remove.
  for (const auto& c : cases) EXPECT_EQ(Marblemoor::ClassSelectScreen::ShownName(c.saved), c.shown) << c.saved;
}

TEST_F(StudentCodesTest, OnlyPlayersOfTheRosterGetACard) {
  engine->RegisterScene("PlayerSelect", [](Scene& s) { Marblemoor::BuildPlayerSelectScreen(s); });
  Marblemoor::PlayerSelectScreen::roster = nlohmann::json::parse(R"([
    {"userType":"Player","firstName":"Cleo","lastName":"Demo","avatar":"avatar-3"},
    {"userType":"Teacher","firstName":"Ms","lastName":"Reed"},
    {"firstName":"No","lastName":"Type"},
    {"userType":"Player","firstName":"Dev","lastName":"Demo","avatar":"avatar-x"}])");
  // The screen makes its cards from the static roster, so that is filled before the scene loads.
  engine->LoadSceneNow("PlayerSelect");
  for (int i = 0; i < 3; ++i) engine->Step(1.0 / 60);
  auto* screen = engine->FindFirstOfType<Marblemoor::PlayerSelectScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->cardsShown(), 2);
  // Cards are numbered from 0 over the players alone: Dev is fourth in the roster but gets
  // playerCard1, as the teacher and the entry without a type are passed over.
  Object* second = engine->FindByName("playerCard1");
  ASSERT_NE(second, nullptr);
  auto* button = second->GetComponent<Marblemoor::PlayerButton>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->playerNameText->text, "Dev Demo");
  EXPECT_EQ(button->avatarString, "avatar-x");
  EXPECT_EQ(button->player["firstName"], "Dev");
  EXPECT_EQ(engine->FindByName("playerCard2"), nullptr);
  // The roster is static and would otherwise be there for the next test.
  Marblemoor::PlayerSelectScreen::roster = nlohmann::json::array();
}

TEST_F(StudentCodesTest, AvatarNamesOutOfRangeGiveTheFirstAvatar) {
  const struct {
    const char* name;
    size_t index;
  } cases[] = {{"avatar-1", 0},  {"avatar-25", 24}, {"avatar-13", 12}, {"", 0},         {"avatar", 0},
               {"avatar-0", 0},  {"avatar-26", 0},  {"avatar--3", 0},  {"avatar-x", 0}, {"avatar-2b", 0},
               {"avatar-99999999999999999999", 0}};
  // Names count from 1 and indexes from 0, so "avatar-13" gives 12. The number must be whole and
  // from 1 to 25: "avatar-2b" is not read as 2, and the one with twenty digits, too long for an
  // integer, also falls back to 0.
  for (const auto& c : cases)
    EXPECT_EQ(Marblemoor::AvatarController::Index(c.name, Marblemoor::AvatarController::kCount), c.index) << c.name;
  EXPECT_EQ(Marblemoor::AvatarController::AvatarPath("avatar-25"), "Avatars/Small/avatar-25");
  // The path takes the same fallback, so a name that is no avatar still leads to the first
  // picture.
  EXPECT_EQ(Marblemoor::AvatarController::AvatarPath("nobody"), "Avatars/Small/avatar-1");
}

}  // namespace
