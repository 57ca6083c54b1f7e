// The player profile: loading the record, the session-expired dialog, the
// typed accessors and their defaults, signing out, rewards and books.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player_fixture.h"

using namespace Lumora::API;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Tests run against the hand-answered transport, so each one decides when an answer arrives and
// can check the state before and after it.
class PlayerProfileTest : public svctest::PlayerFixture {
 protected:
  // The list holds deliberate oddities: "heart" appears twice, world 2 has two books, and the
  // owned item "gone" has no store entry. For a book, effectQuantity is the world it belongs to.
  static json StoreRecord() {
    return json::parse(R"({
      "_id": "u1", "username": "pip", "firstName": "Pip", "lastName": "Reed", "email": "pip@example.test",
      "avatar": "avatar-4", "userType": "Player", "marbleBits": {"available": 40, "earned": 75},
      "placementComplete": true,
      "storeItemList": [
        {"_id": "heart", "name": "Extra heart", "effectType": "Heart", "effectQuantity": 1},
        {"_id": "book1", "name": "The Big Splash", "effectType": "Book", "effectQuantity": 1},
        {"_id": "book2", "name": "Deep Cave", "effectType": "Book", "effectQuantity": 2},
        {"_id": "book2b", "name": "Deep Cave Again", "effectType": "Book", "effectQuantity": 2},
        {"_id": "book3", "name": "Forest Song", "effectType": "Book", "effectQuantity": 3},
        {"_id": "heart", "name": "Big heart", "effectType": "Heart", "effectQuantity": 2}
      ],
      "items": {"heart": {"itemQuantity": 3}, "book2": {"itemQuantity": 1}, "gone": {"itemQuantity": 1}}
    })");
  }
};

TEST_F(PlayerProfileTest, SignedOutAccessorsGiveTheirDefaults) {
  EXPECT_FALSE(Player::GetJson().has_value());
  EXPECT_EQ(Player::GetUsername(), "Marblemoor");
  EXPECT_EQ(Player::GetFirstName(), "Marble");
  EXPECT_EQ(Player::GetLastName(), "Moor");
  EXPECT_EQ(Player::GetEmail(), "");
  EXPECT_EQ(Player::GetAvatar(), "avatar-1");
  EXPECT_EQ(Player::GetMarbles(), 0);
  EXPECT_EQ(Player::GetMarblesEarned(), 0);
  EXPECT_FALSE(Player::GetPlacementComplete());
  EXPECT_TRUE(Player::GetStoreItems().empty());
  EXPECT_TRUE(Player::GetUserItems().empty());
  EXPECT_FALSE(Player::GetBook(1).has_value());
  EXPECT_EQ(Player::GetGrade(), "2");
  // Grade and latest world can be set and read back with no record present, so they do not depend
  // on being signed in.
  Player::Grade("K/SK");
  EXPECT_EQ(Player::GetGrade(), "K/SK");
  EXPECT_EQ(Player::GetLatestWorldUnlocked(), 1);
  Player::SetLatestWorldUnlocked(4);
  EXPECT_EQ(Player::GetLatestWorldUnlocked(), 4);
}

TEST_F(PlayerProfileTest, SignedInAccessorsReadTheRecordAndToleratePoorValues) {
  SignIn(StoreRecord());
  EXPECT_EQ(Player::GetUsername(), "pip");
  EXPECT_EQ(Player::GetFirstName(), "Pip");
  EXPECT_EQ(Player::GetLastName(), "Reed");
  EXPECT_EQ(Player::GetEmail(), "pip@example.test");
  EXPECT_EQ(Player::GetAvatar(), "avatar-4");
  EXPECT_EQ(Player::GetMarbles(), 40);
  EXPECT_EQ(Player::GetMarblesEarned(), 75);
  EXPECT_TRUE(Player::GetPlacementComplete());

  // Values of the wrong type count as absent: the number 7 gives the default first name, the text
  // "40" gives 0 marbles, and "yes" is not true. The missing "earned" gives 0 as well.
  SignIn(json::parse(R"({"firstName": 7, "avatar": null, "marbleBits": {"available": "40"}, "placementComplete": "yes"})"));
  EXPECT_EQ(Player::GetFirstName(), "Marble");
  EXPECT_EQ(Player::GetAvatar(), "avatar-1");
  EXPECT_EQ(Player::GetMarbles(), 0);
  EXPECT_EQ(Player::GetMarblesEarned(), 0);
  EXPECT_FALSE(Player::GetPlacementComplete());
  // 1e300 is a number but fits no integer type, so the default 0 is used, while 12.0 is accepted
  // as 12.
  SignIn(json::parse(R"({"marbleBits": {"available": 1e300, "earned": 12.0}})"));
  EXPECT_EQ(Player::GetMarbles(), 0);
  EXPECT_EQ(Player::GetMarblesEarned(), 12);
}

TEST_F(PlayerProfileTest, UserTypes) {
  const struct {
    const char* playerType;  // stored "PlayerType"; null: not stored
    const char* userType;    // the record's "userType"; null: absent
    const char* expected;
  } cases[] = {
      {"Student", "Player", "Teacher"},     {"Student", "Teacher", "Teacher"}, {"Home", "Player", "Parent"},
      {"Home", "Teacher", "Teacher Play"},  {nullptr, "Player", "Parent"},     {"Home", nullptr, "Teacher Play"},
  };
  for (const auto& c : cases) {
    if (c.playerType) {
      Prefs().SetString("PlayerType", c.playerType);
    } else {
      Prefs().DeleteKey("PlayerType");
    }
    json record = json::object();
    if (c.userType) record["userType"] = c.userType;
    SignIn(record);
    EXPECT_EQ(Player::GetUserType(), c.expected) << (c.playerType ? c.playerType : "-") << "/"
                                                 << (c.userType ? c.userType : "-");
  }
}

TEST_F(PlayerProfileTest, StoreItemsByIdAndOwnedItemsWithTheirQuantities) {
  SignIn(StoreRecord());
  const StoreItemMap store = Player::GetStoreItems();
  std::vector<std::string> ids;
  for (const auto& [id, item] : store) ids.push_back(id);
  // Items keep the order of the list. The second "heart" replaces the value of the first but keeps
  // its place at the front.
  EXPECT_EQ(ids, (std::vector<std::string>{"heart", "book1", "book2", "book2b", "book3"}));
  EXPECT_EQ(store.at("heart")["name"], "Big heart");  // the later duplicate

  const StoreItemMap owned = Player::GetUserItems();
  ids.clear();
  for (const auto& [id, item] : owned) ids.push_back(id);
  // The ids come out as "book2", "heart" although the record text names heart first, because
  // nlohmann::json keeps object keys sorted.
  EXPECT_EQ(ids, (std::vector<std::string>{"book2", "heart"}));  // "gone" has no store record
  EXPECT_EQ(owned.at("heart")["itemQuantity"], 3);
  EXPECT_EQ(owned.at("book2")["itemQuantity"], 1);
  // The record's own list shows the quantity too.
  EXPECT_EQ((*Player::GetJson())["storeItemList"][2]["itemQuantity"], 1);
}

// GetBook() returns the name of the first book of a world that is not yet owned, and has side
// effects: it buys the book, hands it to the addBook hook and shows the marker. A call that finds
// nothing to grant does none of this.
TEST_F(PlayerProfileTest, AGrantedBookIsBoughtAddedMarkedAndNotGrantedTwice) {
  SignIn(StoreRecord());
  std::vector<std::string> added;
  int markers = 0;
  PlayerHooks::addBook = [&](const json& item) { added.push_back(item["_id"]); };
  PlayerHooks::showBookMarker = [&] { ++markers; };

  EXPECT_EQ(Player::GetBook(1), "The Big Splash");
  ASSERT_EQ(SentTo("/reward/buyitem").size(), 1u);
  EXPECT_EQ(Body(Last()), ordered_json::parse(R"({"itemId":"book1"})"));
  // Already granted in this run: nothing more to buy for world 1.
  EXPECT_FALSE(Player::GetBook(1).has_value());
  // World 2's first book is owned, so the second one is granted.
  EXPECT_EQ(Player::GetBook(2), "Deep Cave Again");
  // No store entry has effectQuantity 4, so nothing is granted, and the counts below stay at two
  // purchases and two markers.
  EXPECT_FALSE(Player::GetBook(4).has_value());
  EXPECT_EQ(added, (std::vector<std::string>{"book1", "book2b"}));
  EXPECT_EQ(markers, 2);
  EXPECT_EQ(SentTo("/reward/buyitem").size(), 2u);
  AnswerLast(200);
  EXPECT_TRUE(Logged("Item Bought"));
}

TEST_F(PlayerProfileTest, ABookIsGrantedWhateverShapeTheOwnedItemsHave) {
  // An array, a string and null stand in for the usual object of owned items. Each pass signs in
  // with a fresh record, and "Deep Cave" can be granted again, so what was granted is remembered
  // with the record.
  for (const json& items : {json::array(), json("none"), json(nullptr)}) {
    json record = StoreRecord();
    record["items"] = items;
    SignIn(record);
    EXPECT_EQ(Player::GetBook(2), "Deep Cave") << items;
    // The second call moves on to the other book of world 2. The first one must by now count as
    // owned, even though the record started without a usable items object.
    EXPECT_FALSE(Player::GetBook(2) == "Deep Cave") << "granted once";
    EXPECT_EQ(Player::GetUserItems().count("book2"), 1u) << items;
  }
}

TEST_F(PlayerProfileTest, TheStageRulesMayTakeOverThePurchase) {
  SignIn(StoreRecord());
  std::vector<std::string> bought;
  // With this hook set, the purchase goes to it instead of the service, so no request is sent, yet
  // GetBook() still returns the title.
  PlayerHooks::buyItem = [&](const std::string& id) { bought.push_back(id); };
  EXPECT_EQ(Player::GetBook(3), "Forest Song");
  EXPECT_EQ(bought, std::vector<std::string>{"book3"});
  EXPECT_EQ(SentCount(), 0u);
}

TEST_F(PlayerProfileTest, AStartingWorldGrantsTheBooksOfTheWorldsBeforeIt) {
  SignIn(StoreRecord());
  // World 1 has no worlds before it, so only the profile update goes out and no book is bought,
  // even after the answer.
  Player::UpdateStartingWorld(1);
  ASSERT_EQ(SentCount(), 1u);
  EXPECT_EQ(Last().url, Url("/user/update/self"));
  EXPECT_EQ(Last().method, "PUT");
  EXPECT_EQ(Body(Last()), ordered_json::parse(R"({"startingWorld":1})"));
  AnswerLast(200);
  EXPECT_TRUE(Logged("Starting World Updated"));
  EXPECT_TRUE(SentTo("/reward/buyitem").empty());

  Player::UpdateStartingWorld(3);
  EXPECT_EQ(Body(Last()), ordered_json::parse(R"({"startingWorld":3})"));
  // The books wait for the service to have the starting world, whatever it
  // answered (a refusal only costs the purchase).
  EXPECT_TRUE(SentTo("/reward/buyitem").empty());
  // A refused update still releases the books. Starting at world 3 covers worlds 1 and 2: "book1"
  // for the first, and "book2b" for the second because "book2" is already owned.
  AnswerLast(500);
  EXPECT_TRUE(Logged("Starting Not Updated"));
  const auto purchases = SentTo("/reward/buyitem");
  ASSERT_EQ(purchases.size(), 2u);
  EXPECT_EQ(Body(purchases[0])["itemId"], "book1");
  EXPECT_EQ(Body(purchases[1])["itemId"], "book2b");
}

TEST_F(PlayerProfileTest, RewardRoutesAndTheirLogLines) {
  SignIn(StoreRecord());
  std::vector<int64_t> shown;
  // Holds the number of requests sent at the moment the hook ran. The first call sees 0 and the
  // second sees 1, which shows that the hook runs before its own request goes out.
  std::vector<size_t> sentWhenShown;  // the counter moves before the request goes
  PlayerHooks::addMarbles = [&](int64_t amount) {
    shown.push_back(amount);
    sentWhenShown.push_back(SentCount());
  };
  const struct {
    std::function<void()> call;
    std::string route, body, success, failure;
  } cases[] = {
      {[] { Player::ModifyMarbles(15); }, "/reward/modifymarbles", R"({"marbles":15})", "Marbles Updated",
       "Marbles Not Updated"},
      {[] { Player::BuyItem("heart"); }, "/reward/buyitem", R"({"itemId":"heart"})", "Item Bought", "Item Not Bought"},
      {[] { Player::UseItems({"heart", "heart"}); }, "/reward/useitems", R"({"itemsUsed":["heart","heart"]})",
       "Items Used", "Item Not Used"},
  };
  for (const auto& c : cases) {
    for (long status : {200L, 400L}) {
      c.call();
      EXPECT_EQ(Last().method, "PUT");
      EXPECT_EQ(Last().url, Url(c.route));
      // Compared as raw text, so key order and spacing count too, unlike the parsed comparisons
      // elsewhere.
      EXPECT_EQ(Last().body, c.body);
      // Cleared so that a line logged earlier, when the call was made or in the previous pass,
      // cannot satisfy the check on this answer.
      logLines.clear();
      AnswerLast(status, status == 200 ? "{}" : R"({"message":"Not enough Marbles"})");
      EXPECT_TRUE(Logged(status == 200 ? c.success : c.failure)) << c.route << " " << status;
    }
  }
  // Two calls give two entries, one per status. The refused call adds no correcting entry, so the
  // hook is not told to take the marbles back.
  EXPECT_EQ(shown, (std::vector<int64_t>{15, 15}));
  EXPECT_EQ(sentWhenShown, (std::vector<size_t>{0, 1}));
  const size_t before = SentCount();
  // An empty list of items sends no request at all.
  Player::UseItems({});
  Frame();
  EXPECT_EQ(SentCount(), before);
}

TEST_F(PlayerProfileTest, ThePlacementTestIsMarkedDoneAtOnceAndOpensWorldSelectOnSuccess) {
  SignIn(json::parse(R"({"_id": "u1", "placementComplete": false})"));
  Player::CompletePlacementTest();
  // Checked before any answer is given, so the flag is set locally as the request goes out.
  EXPECT_TRUE(Player::GetPlacementComplete());
  EXPECT_EQ(Last().url, Url("/user/update/self"));
  EXPECT_EQ(Body(Last()), ordered_json::parse(R"({"placementComplete":true})"));
  AnswerLast(500);
  EXPECT_TRUE(Logged("Placement Completed Not Updated"));
  EXPECT_TRUE(Player::GetPlacementComplete());  // not rolled back
  // Gives a scene change time to happen, so that its absence after the refusal means something.
  Run(1);
  EXPECT_FALSE(Loaded("WorldSelect"));

  Player::CompletePlacementTest();
  AnswerLast(200);
  EXPECT_TRUE(Logged("Placement Completed Updated"));
  Run(1);
  EXPECT_TRUE(Loaded("WorldSelect"));
}

TEST_F(PlayerProfileTest, InitKeepsTheRecordAndItsId) {
  int synced = 0, called = 0;
  PlayerHooks::forceSync = [&] { ++synced; };
  Player::Init([&] { ++called; });
  EXPECT_EQ(Last().method, "GET");
  EXPECT_EQ(Last().url, Url("/user"));
  // The token travels as the bare header value, with no scheme word in front. Being a GET without
  // a body, the request carries no Content-Type either.
  EXPECT_EQ(svctest::HeaderOf(Last(), "Authorization"), "tok-123");
  EXPECT_FALSE(svctest::HeaderOf(Last(), "Content-Type").has_value());
  AnswerLast(200, R"({"_id": "u77", "firstName": "Ada"})");
  EXPECT_EQ(called, 1);
  EXPECT_EQ(synced, 1);
  EXPECT_EQ(Player::playerID, "u77");
  EXPECT_EQ(Player::GetFirstName(), "Ada");
  EXPECT_FALSE(Dialog()->isShowing());

  // No answer at all (offline): the record stays, nothing is said to expire.
  Player::Init([&] { ++called; });
  // Status 0 with an error text stands for a request that never reached the service. The callback
  // still runs, so a caller waiting on Init() is not left hanging.
  http->Finish(LastId(), 0, "", "connection refused");
  Frame();
  EXPECT_EQ(called, 2);
  EXPECT_EQ(Player::GetFirstName(), "Ada");
  EXPECT_FALSE(Dialog()->isShowing());
}

TEST_F(PlayerProfileTest, ARefusedOrMissingTokenShowsTheSessionExpiredDialog) {
  // Without a token, Init() sends nothing and its callback never runs. With one, any of the
  // refusals 300, 401 and 500 drops the record and shows the dialog, but the callback does run.
  const struct {
    const char* token;  // null: none stored
    long status;        // the profile answer, when a request goes
    bool callbackRuns;
  } cases[] = {{nullptr, 0, false}, {"expired", 401, true}, {"bad", 300, true}, {"bad", 500, true}};
  for (const auto& c : cases) {
    // Each pass starts with a record in place, so finding none afterwards shows that Init()
    // removed it.
    SignIn(json{{"_id", "u1"}});
    if (c.token) {
      APIUtils::setCurrentAuthToken(c.token);
    } else {
      Prefs().DeleteKey("auth_token");
    }
    bool called = false;
    const size_t before = SentCount();
    Player::Init([&] { called = true; });
    if (c.token) AnswerLast(c.status, R"({"message":"Your session has ended"})");
    Frame();
    EXPECT_EQ(SentCount(), before + (c.token ? 1 : 0));
    EXPECT_EQ(called, c.callbackRuns) << c.status;
    EXPECT_FALSE(Player::GetJson().has_value()) << c.status;
    ASSERT_TRUE(Dialog()->isShowing()) << c.status;
    EXPECT_EQ(Dialog()->titleText->text, "Whoops!");
    EXPECT_EQ(Dialog()->bodyText->text, "Your session has expired, please sign back in.");
    EXPECT_EQ(Dialog()->icon->glyph, "INFO");
    EXPECT_TRUE(Dialog()->affirmButton->object().activeSelf());
    EXPECT_EQ(Dialog()->affirmButton->Label()->text, "OK");
    EXPECT_FALSE(Dialog()->dismissButton->object().activeSelf());
    EXPECT_TRUE(Logged("Player Not Found"));
    // Confirming closes the dialog and leads to the player selection screen, which needs some
    // frames to load.
    Dialog()->OnAffirmClicked();
    EXPECT_FALSE(Dialog()->isShowing());
    Run(1);
    EXPECT_TRUE(Loaded("PlayerSelect"));
  }
}

TEST_F(PlayerProfileTest, NoSessionDialogWhenEnteredFromOutside) {
  // With this flag set, the expiry is still logged but the dialog is held back. The fixture clears
  // the flag around each test, because it is static and would carry over.
  API::loggedInOutside = true;
  Player::SessionExpires();
  EXPECT_TRUE(Logged("Player Not Found"));
  EXPECT_FALSE(Dialog()->isShowing());
}

TEST_F(PlayerProfileTest, LogoutIsLocalAndTheRouterSignsOutThroughIt) {
  SignIn(json{{"_id", "u1"}, {"userType", "Player"}});
  Player::playerID = "u1";
  Player::Grade("3");
  Player::unsentProgress.insert_or_assign(4, StageProgress(4, true, 3, "u1"));
  int forgotten = 0, worldReset = 0;
  PlayerHooks::forgetRememberedSignIn = [&] { ++forgotten; };
  PlayerHooks::resetMostRecentlyPlayedWorld = [&] { ++worldReset; };
  Prefs().SetString("PlayerType", "Home");
  // SetUp() empties the shell hooks before it builds the base scene, so a hook found here was
  // installed while the scene was built. With "Home" stored and a "Player" record, it gives
  // "Parent".
  ASSERT_TRUE(Lumora::UI::ShellHooks::userType);
  EXPECT_EQ(Lumora::UI::ShellHooks::userType(), "Parent");
  ASSERT_TRUE(Lumora::UI::ShellHooks::playerLogout);
  Lumora::UI::ShellHooks::playerLogout();
  EXPECT_FALSE(Player::GetJson().has_value());
  EXPECT_EQ(forgotten, 1);
  EXPECT_EQ(worldReset, 1);
  EXPECT_TRUE(Logged("Player.Logout()"));
  // Signing out drops the record and runs the two hooks, but the token, the id, the grade and the
  // unsent progress all remain, and the service is not contacted. Code that runs after a logout
  // must not take these values as a sign that someone is signed in.
  EXPECT_EQ(APIUtils::getCurrentAuthToken(), "tok-123");
  EXPECT_EQ(Player::playerID, "u1");
  EXPECT_EQ(Player::GetGrade(), "3");
  EXPECT_EQ(Player::unsentProgress.size(), 1u);
  EXPECT_EQ(SentCount(), 0u);
}

}  // namespace
