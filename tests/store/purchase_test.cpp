// Buying in the store and using in the backpack, as a child taps them:
// the counter, what goes to the service, the backpack and the profile.
#include <gtest/gtest.h>

#include "audio/audio_controller.h"
#include "tests/store/store_fixture.h"

namespace {

using Lumora::API::Player;
using Marblemoor::GameUtils;
using Marblemoor::RewardCount;
using Marblemoor::TopBar;
using storetest::json;

// The purchase requests stay unanswered until a test finishes them, so what the screens show on
// their own can be checked apart from what the service's reply changes.
class PurchaseTest : public storetest::StoreFixture {
 protected:
  // A request without a body is read as JSON null, so a comparison fails normally where parsing an
  // empty text would throw.
  json Body(const platform::HttpRequest& r) { return json::parse(r.body.value_or("null")); }
  // Reads the signed-in player's profile and throws when the balance is absent, so SignIn has to
  // come first.
  int64_t Available() { return Player::_json->at("marbleBits").at("available").get<int64_t>(); }
};

TEST_F(PurchaseTest, BuyingAHeartCountsDownReportsItAndFillsTheBackpack) {
  SignIn(400, json::object());
  OpenStore();
  Tap(Cell(StoreGrid(), "heart1"));
  ASSERT_TRUE(StoreScreen().viewItem->activeSelf()) << "the item view opens";
  EXPECT_EQ(StoreScreen().itemEffectTxt->text, "Restore");
  EXPECT_TRUE(StoreScreen().effectImg1->object().activeSelf());
  EXPECT_FALSE(StoreScreen().effectImg2->object().activeSelf());
  ASSERT_TRUE(StoreScreen().itemCard->actionClickable);
  TapAction(StoreScreen());

  EXPECT_FALSE(StoreScreen().viewItem->activeSelf()) << "the view closes after Buy";
  RewardCount& counter = *RewardCount::instance;
  EXPECT_EQ(counter.rewardAmount, 250);
  // Two numbers are kept: rewardAmount holds the new balance at once, 400 - 150 = 250, while
  // rewardAmountToShow runs down to it over the following frames.
  EXPECT_GT(counter.rewardAmountToShow, 250) << "the counter counts down";
  Seconds(2);
  EXPECT_EQ(counter.amountText->text, "250");

  auto buys = Sent("/reward/buyitem");
  ASSERT_EQ(buys.size(), 1u);
  EXPECT_EQ(buys[0].method, "PUT");
  // The request names the item alone; neither price nor balance is sent.
  EXPECT_EQ(Body(buys[0]), (json{{"itemId", "heart1"}}));
  EXPECT_EQ(Bag().inventorySize, 1);
  // No answer has arrived yet, so this balance was worked out locally.
  EXPECT_EQ(Available(), 250) << "the profile follows the purchase at once";
  EXPECT_EQ(Player::GetUserItems().at("heart1").at("itemQuantity"), 1);

  // The service's answer is the truth for the profile.
  http->Finish(http->sent().back().id, 200,
               json{{"marbleBits", {{"available", 250}, {"earned", 400}}}, {"items", {{"heart1", {{"itemQuantity", 1}}}}}}
                   .dump());
  // Gives the reply time to reach the profile.
  Frames(2);
  EXPECT_EQ(Player::_json->at("marbleBits").at("earned"), 400);
}

TEST_F(PurchaseTest, TheCounterFollowsTheServiceOnceNoPurchaseIsOnItsWay) {
  SignIn(1000, json::object());
  OpenStore();
  // Both purchases go out before either is answered, which brings the local balance to 1000 - 2 *
  // 150 = 700.
  for (int i = 0; i < 2; ++i) {
    Tap(Cell(StoreGrid(), "heart1"));
    TapAction(StoreScreen());
  }
  auto buys = Sent("/reward/buyitem");
  ASSERT_EQ(buys.size(), 2u);
  EXPECT_EQ(RewardCount::instance->rewardAmount, 700);
  auto answer = [](int64_t available) {
    return json{{"marbleBits", {{"available", available}, {"earned", 1000}}}, {"items", json::object()}}.dump();
  };
  // The first answer comes while the second purchase is out: no jump back.
  http->Finish(http->sent()[http->sent().size() - 2].id, 200, answer(850));
  Frames(2);
  // The first answer says 850, which covers one purchase only. Taking it over now would make the
  // counter rise and then fall again.
  EXPECT_EQ(RewardCount::instance->rewardAmount, 700);
  // The last answer says what the service holds.
  http->Finish(http->sent().back().id, 200, answer(720));
  Frames(2);
  // The answer differs from the local 700 on purpose: a counter that merely kept its own sum would
  // be caught here.
  EXPECT_EQ(RewardCount::instance->rewardAmount, 720);
  Seconds(3);  // every counting routine ends on the exact balance
  EXPECT_EQ(RewardCount::instance->amountText->text, "720");
}

TEST_F(PurchaseTest, TooFewMarblesChangesNothing) {
  // One marble short of the heart's price of 150.
  SignIn(149, json::object());
  OpenStore();
  // Counted after the store has opened, so the comparison at the end shows that the attempt sent
  // no request of any kind.
  const size_t requests = http->sent().size();
  Tap(Cell(StoreGrid(), "heart1"));
  EXPECT_FALSE(StoreScreen().viewItem->activeSelf()) << "the cell does not open";
  // Even reached from code, the card's action does not buy what cannot be afforded.
  StoreScreen().ShowItem(Cell(StoreGrid(), "heart1")->itemJSON, nullptr);
  // The card checks the balance itself, so opening the item view by another path does not get
  // round the cell's own check.
  EXPECT_FALSE(StoreScreen().itemCard->actionClickable);
  TapAction(StoreScreen());
  Frames(5);
  EXPECT_EQ(RewardCount::instance->rewardAmount, 149);
  EXPECT_EQ(RewardCount::instance->amountText->text, "149");
  EXPECT_EQ(Bag().inventorySize, 0);
  EXPECT_EQ(Available(), 149);
  EXPECT_TRUE(Sent("/reward/buyitem").empty());
  EXPECT_EQ(http->sent().size(), requests);
}

TEST_F(PurchaseTest, BuyingIntoTheLastSlotFillsTheBackpack) {
  SignIn(2000, {{"heart1", 4}});
  OpenStore();
  EXPECT_EQ(Bag().inventoryLimit - Bag().inventorySize, 1);
  Tap(Cell(StoreGrid(), "heart1"));
  TapAction(StoreScreen());
  EXPECT_TRUE(Bag().IsInventoryFull());
  // Capacity counts items and not cells: five hearts share a single cell and still use up all five
  // places.
  EXPECT_EQ(Bag().CellCount(), 1u) << "one cell X5, no empty slot";
  Marblemoor::ItemButton* heart = Cell(StoreGrid(), "heart1");
  EXPECT_FALSE(heart->button->interactable);
  EXPECT_EQ(heart->disabledText->text, "Backpack Full");
  // Storage must stay on offer when the backpack is full, as it is what makes room again.
  EXPECT_TRUE(Cell(StoreGrid(), "bag2")->button->interactable) << "a bigger backpack still fits";
}

TEST_F(PurchaseTest, StorageIsBoughtOnceAndWidensTheBackpack) {
  // Five hearts fill the starting limit of five, so the heart's button can only come back through
  // the larger limit.
  SignIn(2000, {{"heart1", 5}});
  OpenStore();
  Tap(Cell(StoreGrid(), "bag2"));
  TapAction(StoreScreen());
  EXPECT_EQ(Bag().inventoryLimit, 15);
  Marblemoor::ItemButton* bag = Cell(StoreGrid(), "bag2");
  EXPECT_TRUE(bag->itemPurchased);
  // The tick takes the place of the price once the storage is owned, and the button is turned off
  // with it so it cannot be bought twice.
  EXPECT_EQ(bag->costText->text, "\u2714");
  EXPECT_FALSE(bag->button->interactable);
  EXPECT_TRUE(Cell(StoreGrid(), "heart1")->button->interactable) << "room for hearts again";
}

TEST_F(PurchaseTest, ARefusedPurchaseReloadsTheProfile) {
  SignIn(400, json::object());
  OpenStore();
  Tap(Cell(StoreGrid(), "heart1"));
  TapAction(StoreScreen());
  // Nothing else was requested after the purchase, so the newest request is the one being refused.
  http->Finish(Sent("/reward/buyitem").empty() ? 0 : http->sent().back().id, 409, R"({"msg":"not enough Marbles"})");
  Frames(2);
  // The game does not undo the purchase by its own sums; it asks for the whole profile and takes
  // the balance and items from there.
  ASSERT_EQ(Sent("/user").size(), 1u) << "the profile is asked for again";
  EXPECT_EQ(Sent("/user")[0].method, "GET");
  // The service's record: nothing was bought.
  http->Finish(http->sent().back().id, 200,
               json{{"_id", "child1"},
                    {"marbleBits", {{"available", 400}, {"earned", 400}}},
                    {"storeItemList", storetest::Offer()},
                    {"items", json::object()}}
                   .dump());
  Frames(2);
  // Buying had lowered the balance to 250 and put a heart in the backpack. Both are back to the
  // service's record.
  EXPECT_EQ(RewardCount::instance->rewardAmount, 400);
  EXPECT_EQ(Bag().inventorySize, 0);
  EXPECT_TRUE(Logged("refused the purchase of \"heart1\""));
}

class UseTest : public storetest::StoreFixture {
 protected:
  // Sets the static state of a running stage, with five lives at most. The test that leaves this
  // out gets a backpack without a Use button.
  void InGame(int lives) {
    TopBar::instance->SetStageNumber("Stage 2");
    GameUtils::maxLives = 5;
    GameUtils::curLives = lives;
  }
};

TEST_F(UseTest, AHealthItemUsedInAGameGivesItsHearts) {
  SignIn(0, {{"heart2", 1}});
  InGame(2);
  OpenBackpack();
  EXPECT_TRUE(GameUtils::gamePaused) << "the backpack pauses the game";
  // Shows the cells of one effect; the item is looked up and tapped within that view.
  Bag().UpdateItemsByEffect("Health");
  Tap(Cell(Bag(), "heart2"));
  ASSERT_TRUE(BagScreen().viewItem->activeSelf());
  EXPECT_EQ(BagScreen().itemEffectTxt->text, "Restore");
  EXPECT_TRUE(BagScreen().effectImg2->object().activeSelf());
  ASSERT_TRUE(BagScreen().itemCard->actionButton->object().activeSelf());
  ASSERT_TRUE(BagScreen().itemCard->actionClickable);
  TapAction(BagScreen());
  EXPECT_FALSE(BagScreen().viewItem->activeSelf());
  // Uses are collected in this list during the stage; the item leaves the backpack and the profile
  // straight away.
  EXPECT_EQ(GameUtils::itemsUsed, std::vector<std::string>{"heart2"});
  EXPECT_EQ(Cell(Bag(), "heart2"), nullptr) << "the last one leaves the backpack";
  EXPECT_EQ(Bag().CellCount(), 5u) << "its slot is empty again";
  EXPECT_TRUE(Player::GetUserItems().empty());
  // The hearts are checked after a wait, by when heart2 has raised the lives from 2 to 4, still
  // under the limit of 5.
  Seconds(2.5);
  EXPECT_EQ(GameUtils::curLives, 4);
  // The use is reported when the stage goes away.
  GameUtils::GameDestroy();
  auto uses = Sent("/reward/useitems");
  ASSERT_EQ(uses.size(), 1u);
  // The uses travel together as one list in a single request.
  EXPECT_EQ(json::parse(*uses[0].body), (json{{"itemsUsed", {"heart2"}}}));
}

TEST_F(UseTest, WithEveryHeartThereTheChildHearsSoAndKeepsTheItem) {
  SignIn(0, {{"heart1", 2}});
  InGame(5);
  OpenBackpack();
  Bag().UpdateItemsByEffect("Health");
  Tap(Cell(Bag(), "heart1"));
  EXPECT_TRUE(BagScreen().itemCard->actionButton->object().activeSelf());
  // The button stays visible but not clickable, unlike outside a game where it is hidden. Tapping
  // it plays a spoken explanation and does not use the item.
  EXPECT_FALSE(BagScreen().itemCard->actionClickable);
  TapAction(BagScreen());
  auto* audio = Marblemoor::AudioController::getInstance();
  ASSERT_NE(audio, nullptr);
  ASSERT_TRUE(audio->soundEFX2 && audio->soundEFX2->clip());
  // Looks for part of the clip's name, so a folder or ending around it does not matter.
  EXPECT_NE(audio->soundEFX2->clip()->name.find("you_have_all_your_hearts"), std::string::npos);
  EXPECT_TRUE(GameUtils::itemsUsed.empty());
  EXPECT_EQ(Cell(Bag(), "heart1")->quantity, 2);
}

TEST_F(UseTest, OutsideAGameTheBackpackOnlyShows) {
  SignIn(0, {{"heart1", 1}});
  OpenBackpack();
  Bag().UpdateItemsByEffect("Health");
  Tap(Cell(Bag(), "heart1"));
  ASSERT_TRUE(BagScreen().viewItem->activeSelf());
  EXPECT_FALSE(BagScreen().itemCard->actionButton->object().activeSelf()) << "no Use button on the map";
  // Exit goes back one level at a time: from the item view to the grid first, and out of the
  // backpack on the next call.
  BagScreen().ClickExit();
  EXPECT_FALSE(BagScreen().viewItem->activeSelf());
  BagScreen().ClickExit();
  EXPECT_FALSE(Overlay().isOpen()) << "a second exit closes the backpack";
  EXPECT_FALSE(GameUtils::gamePaused);
}

TEST_F(UseTest, BackClosesTheOverlaysAndTheyOpenAgainOnTheirGrids) {
  std::vector<std::string> closed;
  // Replaces the real book viewer, so no book is fetched and the closing can be counted.
  Marblemoor::BookViewerSeam::load = [](platform::Object&, const std::string&, const std::string&, int) {};
  Marblemoor::BookViewerSeam::close = [&](platform::Object&) { closed.push_back("book"); };
  SignIn(0, {{"abc", 1}, {"heart1", 1}});
  OpenBackpack();
  Tap(Cell(Bag(), "abc"));
  ASSERT_TRUE(BagScreen().bookViewer->activeSelf());
  Lumora::UI::OverlayScreen::HideAllOverlays();  // what the router does before going back
  EXPECT_FALSE(Overlay().isOpen());
  EXPECT_EQ(closed, std::vector<std::string>{"book"}) << "the viewer lets the book go";
  OpenBackpack();
  EXPECT_FALSE(BagScreen().bookViewer->activeSelf());
  OpenStore();
  // Leaves the item view open when the store is hidden, so that reopening has something to clear:
  // it must start on the grid again.
  StoreScreen().ShowItem(Cell(StoreGrid(), "heart1")->itemJSON, nullptr);
  Overlay().ShowStore(false);
  OpenStore();
  EXPECT_FALSE(StoreScreen().viewItem->activeSelf());
}

TEST_F(UseTest, ABookOpensTheViewerAtItsAddress) {
  std::vector<std::string> loaded;
  // Joins the arguments into one string, so a single comparison covers the address, the password,
  // the page and the number of calls.
  Marblemoor::BookViewerSeam::load = [&](platform::Object&, const std::string& url, const std::string& password,
                                         int page) { loaded.push_back(url + "|" + password + "|" + std::to_string(page)); };
  SignIn(0, {{"abc", 1}});
  OpenBackpack();
  Tap(Cell(Bag(), "abc"));
  EXPECT_TRUE(BagScreen().bookViewer->activeSelf());
  // The item's id becomes the file name at the end of the address.
  EXPECT_EQ(loaded, std::vector<std::string>{"http://books.test/mmpdfs/books/abc.pdf||0"});
  EXPECT_TRUE(Logged("BOOK: abc"));
  BagScreen().CloseBookViewer();
  EXPECT_FALSE(BagScreen().bookViewer->activeSelf());
}

}  // namespace
