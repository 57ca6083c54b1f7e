// The store and the backpack end to end against the real reference
// service: a demo child on world select opens the shop from the top bar,
// taps items as a child would, and what reached the service is read back
// from its own store. Screenshots of both overlays at the two window sizes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "app/stage_launch.h"
#include "games/true_or_false/game_true_or_false.h"
#include "world/stage_select/world_map.h"
#include "platform/sdl/sdl_backend.h"
#include "rewards/books/book_viewer.h"
#include "rewards/reward_count.h"
#include "rewards/store/category_toggle.h"
#include "rewards/store/item_button.h"
#include "rewards/store/item_grid.h"
#include "rewards/store/item_screen_controller.h"
#include "rewards/top_bar.h"
#include "service/player_hooks.h"
#include "shell/overlay_screen.h"
#include "shell/ui_controller.h"
#include "tests/maps/booted_game.h"
#include "tests/store/shots.h"
#include "tests/support/service_process.h"
#include "tests/support/store_query.h"
#include "world/world_select/world_select.h"

namespace {

using Lumora::API::Player;
using Marblemoor::GameUtils;
using Marblemoor::ItemButton;
using Marblemoor::ItemGrid;
using Marblemoor::ItemScreenController;
using Marblemoor::RewardCount;

// Each test gets its own service process on a fresh temporary directory and a game booted against
// it. Actions go in through the game's input or its player calls, and results are checked twice:
// on the game's objects and in the service's database. The two sides agree only after a round
// trip, so checks that depend on the service poll with RunUntil first.
class StoreEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::sdl::InitSdl(true); }
  // The order matters: the service must be listening before its address is known, the game needs
  // that address to boot, and the demo launch needs a booted engine. The two waits at the end
  // leave every test on a world select that takes taps.
  void SetUp() override {
    platform::Log::SetEcho(std::getenv("MM_ECHO") != nullptr);
    maptest::ResetRunState();
    // A skip ends SetUp here and the test body is not run, but TearDown still is, with service and
    // game both null.
    if (!std::filesystem::exists(testsupport::ServiceBinary())) GTEST_SKIP() << "marblemoor-service is not built";
    // Port 0 lets the system pick a free port, so runs side by side do not collide. The base
    // address is therefore read only after WaitListening has reported a port.
    service = std::make_unique<testsupport::ServiceProcess>(std::vector<std::string>{
        "--host", "127.0.0.1", "--port", "0", "--data-dir", (dir / "service").string(), "--demo"});
    ASSERT_GT(service->WaitListening(std::chrono::seconds(60)), 0) << service->Stderr();
    const std::string root = service->BaseUrl();
    game = std::make_unique<maptest::BootedGame>(root, (dir / "client").string(), maptest::BootedGame::Config(dir, root),
                                                 true);
    ASSERT_TRUE(game->ok);
    Marblemoor::StageLaunch launch;
    launch.sheet = dir / "service" / "demo-accounts.txt";
    Marblemoor::LaunchStage(game->engine(), launch);
    // Landing has to be gone as well as WorldSelect loaded, and the store button must be active in
    // the hierarchy, because the tests press the top bar's buttons straight away.
    ASSERT_TRUE(game->RunUntil([&] {
      auto* s = Marblemoor::WorldSelect::getInstance();
      auto* bar = Marblemoor::TopBar::instance.get();
      return s && !s->worldButtons.empty() && game->Loaded("WorldSelect") && !game->Loaded("Landing") && bar &&
             bar->storeBtn->activeInHierarchy();
    })) << "world select did not open";
    // Taps count once the loading screen is gone.
    ASSERT_TRUE(game->RunUntil([&] {
      auto* ui = Lumora::UI::UIController::getInstance();
      return ui && !ui->loadingScreen->activeSelf() && game->game->ui().touchAsPointerClicks();
    }));
    // Balance and Held put this id into their SQL. An empty one would match no child, and their
    // fallback values would stand in for real rows.
    ASSERT_FALSE(Player::playerID.empty());
  }
  // The game goes first, while the service can still answer it; then the service gets SIGTERM and
  // up to five seconds to exit. The null check covers a skipped SetUp.
  void TearDown() override {
    game.reset();
    maptest::ResetRunState();
    if (service) {
      service->Signal(SIGTERM);
      service->WaitExit(std::chrono::seconds(5));
    }
    platform::Log::SetEcho(true);
  }

  // Reads the database file in the service's data directory, past the game and its cached profile.
  // Each row comes back as strings in the order of the selected columns.
  std::vector<std::vector<std::string>> Store(const std::string& sql) {
    return testsupport::QueryStore(dir / "service" / "marblemoor.db", sql);
  }
  // A missing user gives "?", which equals no amount, so a check against "0" fails instead of
  // passing by accident. Earn needs a real row, since std::stoll throws on "?".
  std::string Balance() {
    auto rows = Store("SELECT marbles_available FROM users WHERE id = '" + Player::playerID + "'");
    return rows.empty() ? "?" : rows[0][0];
  }
  // Unlike in Balance, no row is an ordinary answer here: the child has none of the item.
  std::string Held(const std::string& item) {
    auto rows = Store("SELECT quantity FROM player_items WHERE user_id = '" + Player::playerID + "' AND item_id = '" +
                      item + "'");
    return rows.empty() ? "0" : rows[0][0];
  }
  // The service gives the child Marbles, and the game's counter shows them.
  void Earn(int64_t marbles) {
    // Worked out before ModifyMarbles, while the old balance is still in the database: from 0,
    // Earn(1000) waits for "1000".
    const std::string want = std::to_string(std::stoll(Balance()) + marbles);
    Player::ModifyMarbles(marbles);
    // The service's row is awaited before the counter is touched. A failed ASSERT in this helper
    // returns from the helper alone; the calling test carries on.
    ASSERT_TRUE(game->RunUntil([&] { return Balance() == want; }));
    RewardCount::instance->PlayAnimation(0);
    ASSERT_TRUE(game->RunUntil([&] { return RewardCount::instance->amountText->text == RewardCount::Format(std::stoll(want)); }));
  }
  Lumora::UI::OverlayScreen& Overlay() { return *Lumora::UI::OverlayScreen::instance; }
  ItemScreenController& Shop() { return *Overlay().storeOverlay->GetComponent<ItemScreenController>(); }
  ItemScreenController& Backpack() { return *Overlay().inventoryOverlay->GetComponent<ItemScreenController>(); }
  // The shop's controller refers to the same grid the backpack overlay shows, so tests also use
  // Bag() to find and tap cells while the backpack is open.
  ItemGrid& Bag() { return *Shop().inventory; }
  // Gives null when the grid has no such cell under its current filter. Look the cell up again
  // after a purchase or a filter change instead of keeping the pointer.
  ItemButton* Cell(ItemGrid& grid, const std::string& id) {
    for (auto* b : grid.Buttons())
      if (b->id == id) return b;
    return nullptr;
  }
  // Goes through the input queue at the object's centre on the canvas, not through a click
  // handler, so a disabled button gets the chance to ignore it. Press and release are both queued
  // before the single frame that handles them.
  void Tap(platform::Object& o) {
    const platform::Vec2 p = platform::RectTransform::Of(o)->CanvasRect().Center();
    game->game->ui().input().Push({platform::InputEvent::Kind::PointerDown, p, {}});
    game->game->ui().input().Push({platform::InputEvent::Kind::PointerUp, p, {}});
    game->engine().Step(1.0 / 60);
  }
  // Taps the item in the shop, then Buy, and waits for the service's answer.
  void Buy(const std::string& id) {
    ItemButton* cell = Cell(*Shop().items, id);
    ASSERT_NE(cell, nullptr) << id;
    ASSERT_TRUE(cell->button->interactable) << id;
    Tap(cell->object());
    ASSERT_TRUE(Shop().viewItem->activeSelf());
    // Noted before the tap so that no answer can slip by: for the second purchase it is 1 and the
    // wait ends at 2. CountPurchaseAnswers must have been called first, or the count never moves.
    const size_t answered = buyAnswers;
    Tap(Shop().itemCard->actionButton->object());
    ASSERT_TRUE(game->RunUntil([&] { return buyAnswers > answered; }));
  }
  void Shots(const std::string& name) { storetest::SaveShots(game->game->ui(), name); }
  // Counts the service's answers to purchases.
  void CountPurchaseAnswers() {
    // The hook already in place is copied and called first, so the game has handled the answer by
    // the time buyAnswers goes up and a waiting test moves on.
    auto keep = Lumora::API::PlayerHooks::purchaseAnswered;
    Lumora::API::PlayerHooks::purchaseAnswered = [this, keep](const std::string& id, int status, const nlohmann::json& b) {
      if (keep) keep(id, status, b);
      ++buyAnswers;
      lastStatus = status;
    };
  }

  // Declared before the service and the game, hence destroyed after them: the directory outlasts
  // both users of its files.
  testsupport::TempDir dir;
  std::unique_ptr<testsupport::ServiceProcess> service;
  std::unique_ptr<maptest::BootedGame> game;
  size_t buyAnswers = 0;
  // HTTP status of the latest purchase answer, 0 until one arrives.
  int lastStatus = 0;
};

// The demo child starts with 0 Marbles and the heart costs 150. The first half shows that a tap
// gets nowhere in the shop; the second half skips the shop's own check to see the service refuse.
TEST_F(StoreEndToEnd, TooFewMarblesBuyNothingOnEitherSide) {
  CountPurchaseAnswers();
  ASSERT_EQ(Balance(), "0");
  ASSERT_TRUE(game->Press("storeBtn"));
  game->Run(0.5);
  ASSERT_TRUE(Overlay().storeOverlay->activeSelf());
  ItemButton* heart = Cell(*Shop().items, "heart1");
  ASSERT_NE(heart, nullptr);
  EXPECT_FALSE(heart->button->interactable);
  EXPECT_EQ(heart->disabledText->text, "150");
  Tap(heart->object());
  EXPECT_FALSE(Shop().viewItem->activeSelf()) << "a child's tap opens nothing";
  EXPECT_EQ(buyAnswers, 0u);

  // A purchase that reaches the service anyway (an out-of-date balance) is
  // refused there, and the game follows the service.
  Shop().ShowItem(heart->itemJSON, nullptr);
  // From here on heart is the card of the item view, no longer the grid's cell, whose record was
  // handed to ShowItem just above.
  heart = Shop().itemCard.get();
  heart->actionClickable = true;  // as if the game thought it could pay
  heart->ClickAction();
  ASSERT_TRUE(game->RunUntil([&] { return buyAnswers == 1; }));
  // 409 is HTTP's Conflict: the request was understood but does not fit the child's current state.
  EXPECT_EQ(lastStatus, 409);
  ASSERT_TRUE(game->RunUntil([&] { return Bag().inventorySize == 0 && RewardCount::instance->rewardAmount == 0; }))
      << "the profile is reloaded from the service";
  EXPECT_EQ(Balance(), "0");
  EXPECT_EQ(Held("heart1"), "0");
  EXPECT_EQ(Player::GetMarbles(), 0);
  EXPECT_TRUE(Player::GetUserItems().empty());
}

// The sums: 1000 Marbles less 150 leaves 850 after the first heart, and five hearts cost 750,
// leaving 250. That would pay for a sixth, so the refusal that follows comes from the five full
// slots and not from the price.
TEST_F(StoreEndToEnd, BuyingUntilTheLastSlotThenUsingAHeartInAGame) {
  CountPurchaseAnswers();
  Earn(1000);
  ASSERT_TRUE(game->Press("storeBtn"));
  game->Run(0.5);
  ItemButton* heart = Cell(*Shop().items, "heart1");
  ASSERT_NE(heart, nullptr);
  // The pictures come from the content host.
  ASSERT_TRUE(game->RunUntil([&] {
    // The cell is looked up on each poll, so the wait does not depend on one cell object staying
    // alive while the pictures load.
    ItemButton* h = Cell(*Shop().items, "heart1");
    return h && h->itemSprite;
  })) << "the store's pictures did not arrive";
  Shots("store");

  Buy("heart1");
  EXPECT_EQ(lastStatus, 200);
  EXPECT_EQ(Balance(), "850");
  EXPECT_EQ(Held("heart1"), "1");
  // Gives the counter in the top bar time to reach the new balance before its text is read.
  game->Run(2);
  EXPECT_EQ(RewardCount::instance->amountText->text, "850");

  // Four more hearts at 150 each take 600 from the 850 left.
  for (int i = 2; i <= 5; ++i) Buy("heart1");
  EXPECT_EQ(Held("heart1"), "5");
  EXPECT_EQ(Balance(), "250");
  EXPECT_TRUE(Bag().IsInventoryFull()) << "the fifth heart took the last slot";
  heart = Cell(*Shop().items, "heart1");
  EXPECT_FALSE(heart->button->interactable);
  EXPECT_EQ(heart->disabledText->text, "Backpack Full");
  // The service agrees that the backpack is full.
  heart->actionClickable = true;
  // Called directly because the greyed cell no longer leads to a purchase. It makes the sixth
  // answer, after the five from Buy.
  Player::BuyItem("heart1");
  ASSERT_TRUE(game->RunUntil([&] { return buyAnswers == 6; }));
  EXPECT_EQ(lastStatus, 409);
  game->Run(1);
  EXPECT_EQ(Held("heart1"), "5");
  EXPECT_EQ(Balance(), "250");
  EXPECT_EQ(RewardCount::instance->rewardAmount, 250);

  // A True-or-false stage from the map: the child answers two statements
  // wrongly, opens the bag in the top bar and gets a heart back.
  Tap(*game->engine().FindByName("closeStore"));
  ASSERT_FALSE(Overlay().isOpen());
  Player::SaveStageProgress(1001, 3);  // stage 1 mastered: stage 3 is open
  // The stars must be in the service's database before the list of unsent progress is cleared by
  // hand, so that clearing it loses nothing.
  ASSERT_TRUE(game->RunUntil([&] { return !Store("SELECT stars FROM level_progress WHERE level_id = 1001").empty(); }));
  Player::unsentProgress.clear();
  ASSERT_TRUE(game->RunUntil([&] {
    auto* s = Marblemoor::WorldSelect::getInstance();
    Marblemoor::WorldButton* b = s ? s->ButtonOf(1) : nullptr;
    return b && b->button->interactable;
  }));
  ASSERT_TRUE(game->Press("1"));
  ASSERT_TRUE(game->RunUntil([&] {
    // World buttons and stage buttons are both pressed by a bare number, so WorldSelect has to be
    // unloaded before "3" can only mean the stage.
    auto* map = Marblemoor::StageMap::WorldBuilder::instance.get();
    return map && map->worldIsParsed && !game->Loaded("WorldSelect");
  })) << "the stage map was not built";
  ASSERT_TRUE(game->Press("3"));
  Marblemoor::GameTrueOrFalse* tf = nullptr;
  // The lookup is repeated on each poll and stored in tf, which stays null until the stage's game
  // object exists.
  ASSERT_TRUE(game->RunUntil([&] { return (tf = game->engine().FindFirstOfType<Marblemoor::GameTrueOrFalse>()) && tf->gameStarted; }))
      << "the stage did not start";
  ASSERT_TRUE(game->RunUntil([&] {
    platform::Object* d = game->engine().FindByName("demo");
    return d && d->activeInHierarchy();
  }));
  ASSERT_TRUE(game->Press("demoClose"));
  ASSERT_TRUE(Marblemoor::TopBar::instance->inGame);
  const platform::Ref<Marblemoor::GameTrueOrFalse> play = platform::MakeRef(tf);
  auto awaiting = [&] { return play && play->awaitingAnswer(); };
  for (int wrong = 0; wrong < 2; ++wrong) {
    ASSERT_TRUE(game->RunUntil(awaiting));
    // Presses the opposite of the right answer: "falseButton" for a true statement, "trueButton"
    // for a false one. Each pass therefore costs one life whatever questions were drawn.
    const bool truth = play->stageQuestions[play->questionNumber].isRight;
    ASSERT_TRUE(game->Press(truth ? "falseButton" : "trueButton"));
    // Without this wait the next pass could find the same question still open and answer it twice.
    ASSERT_TRUE(game->RunUntil([&] { return !awaiting(); }));
  }
  ASSERT_EQ(GameUtils::curLives, GameUtils::maxLives - 2);
  const int lives = GameUtils::curLives;
  ASSERT_TRUE(game->RunUntil([&] { return Marblemoor::TopBar::instance->bagBtn->activeInHierarchy(); }));
  Shots("game-with-bag");
  ASSERT_TRUE(game->Press("bagBtn"));
  game->Run(0.5);
  ASSERT_TRUE(Overlay().inventoryOverlay->activeSelf());
  EXPECT_TRUE(GameUtils::gamePaused) << "the stage waits while the backpack is open";
  // The backpack opens on its books, so the heart has no cell to find until this filter is tapped.
  Tap(*game->engine().FindByName("healthCategory"));  // the hearts
  EXPECT_TRUE(Backpack().healthCategory->isOn);
  Shots("backpack");
  ItemButton* held = Cell(Bag(), "heart1");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->quantityText->text, "X5");
  Tap(held->object());
  ASSERT_TRUE(Backpack().viewItem->activeSelf());
  ASSERT_TRUE(Backpack().itemCard->actionClickable);
  ASSERT_TRUE(game->RunUntil([&] { return Backpack().itemCard->itemSprite != nullptr; })) << "the card shows the picture";
  Shots("backpack-item");
  Tap(Backpack().itemCard->actionButton->object());
  // Time for the use to take effect: one life back and one heart fewer in the game. The service's
  // count is checked only after the stage is left.
  game->Run(1.5);
  EXPECT_EQ(GameUtils::curLives, lives + 1);
  EXPECT_EQ(Cell(Bag(), "heart1")->quantity, 4);
  Tap(*game->engine().FindByName("closeBag"));
  EXPECT_FALSE(Overlay().isOpen());
  EXPECT_FALSE(GameUtils::gamePaused);
  // Leaving the stage reports the heart used.
  ASSERT_TRUE(game->Press("backBtn"));
  ASSERT_TRUE(game->RunUntil([&] { return Held("heart1") == "4"; })) << "the use did not reach the service";
}

// The child earns exactly the 300 Marbles the book costs, so a balance of 0 on both sides shows it
// was paid for once.
TEST_F(StoreEndToEnd, ABookInTheBackpackOpensInTheViewer) {
  Earn(300);
  ASSERT_TRUE(Player::GetBook(1).has_value()) << "world 1 has a book";
  ASSERT_TRUE(game->RunUntil([&] { return Held("book01") == "1"; })) << "the book did not reach the service";
  // Not granted by mastery, the book cost its price; the counter follows.
  ASSERT_TRUE(game->RunUntil([&] { return RewardCount::instance->amountText->text == "0"; }));
  EXPECT_EQ(Balance(), "0");
  ASSERT_TRUE(game->Press("bagBtn"));
  game->Run(0.5);
  ItemButton* book = Cell(Bag(), "book01");
  ASSERT_NE(book, nullptr) << "the backpack opens on its books";
  // A book shows no count, where five hearts show "X5".
  EXPECT_EQ(book->quantityText->text, "");
  Shots("backpack-books");
  Tap(book->object());
  ASSERT_TRUE(Backpack().bookViewer->activeSelf());
  EXPECT_EQ(Backpack().bookUrl, Backpack().BooksLocation() + "world01.pdf");
  platform::PdfViewer* viewer = Marblemoor::FindBookViewer(*Backpack().bookViewer);
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(game->RunUntil([&] {
    // The page is prepared on a worker, so each poll lends it up to 50 ms of real time instead of
    // relying on game frames alone.
    viewer->WaitForWorker(std::chrono::milliseconds(50));
    return viewer->pageShown();
  })) << viewer->message();
  EXPECT_GE(viewer->pageCount(), 8);
  Shots("backpack-book-open");
  Tap(*game->engine().FindByName("closeBook"));
  EXPECT_FALSE(Backpack().bookViewer->activeSelf());
  EXPECT_TRUE(Overlay().inventoryOverlay->activeSelf()) << "closing the book leaves the backpack open";
}

}  // namespace
