/*
 * Boots a whole game without a window or a network and lets a test write the signed-in child's
 * record straight into the player state. SetUp swaps in the hand-answered transport before booting
 * and runs frames until the landing screen is up. A test then calls SignIn, which syncs the top
 * bar and the grids, opens an overlay, and taps cells through the input queue. Run state and the
 * book viewer seam are shared by the process, so both are reset before and after each test.
 */
#pragma once
// The game booted headless over a transport the test answers by hand, with
// a player record set directly: the store's offer, what the child holds
// and the Marbles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game.h"
#include "game/game_utils.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "rewards/reward_count.h"
#include "rewards/store/book_viewer_seam.h"
#include "rewards/store/item_button.h"
#include "rewards/store/item_grid.h"
#include "rewards/store/item_screen_controller.h"
#include "rewards/top_bar.h"
#include "service/api_utils.h"
#include "service/player.h"
#include "service/player_hooks.h"
#include "shell/overlay_screen.h"
#include "tests/maps/booted_game.h"
#include "tests/service/manual_http.h"
#include "tests/support/temp_dir.h"

namespace storetest {

using nlohmann::json;

// Store item records as the service lists them.
inline json Item(const std::string& id, const std::string& effect, int64_t quantity, int64_t cost, int64_t fromWorld = 1) {
  // The id also serves as the name. A book's picture is its bare id, while the others sit under
  // "Items/", as in "Items/heart1".
  return json{{"_id", id},
              {"name", id},
              {"description", "About " + id},
              {"cost", cost},
              {"effectType", effect},
              {"effectQuantity", quantity},
              {"imgSrc", effect == "Book" ? id : "Items/" + id},
              {"s3", false},
              {"worldUnlocked", fromWorld}};
}

// Covers both heart sizes, both storage sizes and a book. heart2 opens from world 3 and bag1 from
// world 2; the rest are open from world 1.
inline json Offer() {
  return json::array({Item("heart1", "Health", 1, 150), Item("heart2", "Health", 2, 275, 3),
                      Item("bag1", "Storage", 1, 500, 2), Item("bag2", "Storage", 2, 900), Item("abc", "Book", 1, 300)});
}

class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    maptest::ResetRunState();
    Marblemoor::BookViewerSeam::Reset();
    // Subscribed before the game exists, so Logged can also find lines written during the boot.
    logId = platform::Log::Subscribe(
        [this](const std::string& text, const std::string&, platform::LogKind) { log.push_back(text); });
    const std::string config = nlohmann::json{{"api", "http://127.0.0.1:9"}, {"contentHost", "http://content.test/"},
                                              {"booksHost", "http://books.test"}, {"webSite", "http://site.test"},
                                              {"crashReport", ""}}
                                   .dump();
    // Preferences kept in memory and a fixed seed make each run start from the same state.
    Marblemoor::GameSettings s;
    s.dataDir = (dir / "client").string();
    s.configFile = dir.Write("config.json", config).string();
    s.headless = true;
    s.memoryPrefs = true;
    s.seed = 5;
    game = std::make_unique<Marblemoor::Game>(s);
    auto manual = std::make_unique<svctest::ManualHttp>();
    // The plain pointer is taken before ownership moves to the engine. The swap comes before Boot
    // so that requests made while booting reach this transport too.
    http = manual.get();
    game->engine().SetHttp(std::move(manual));
    ASSERT_TRUE(game->Boot());
    // The landing screen opens and sets up the top bar before the test does.
    for (int i = 0; i < 600 && !LandingShown(); ++i) Frames(1);
    // The wait above allows 600 frames, ten seconds of game time, before this fails.
    ASSERT_TRUE(LandingShown());
    Frames(5);
  }
  void TearDown() override {
    // The log callback captures this fixture, so it is unsubscribed, but only after the game has
    // gone and written its last lines. http dangles from here on.
    game.reset();
    maptest::ResetRunState();
    Marblemoor::BookViewerSeam::Reset();
    platform::Log::Unsubscribe(logId);
    platform::Log::SetEcho(true);
  }

  platform::Engine& engine() { return game->engine(); }
  bool LandingShown() {
    // A scene on its way out does not count, nor does one whose canvas has not been created yet.
    platform::Scene* s = engine().sceneByName("Landing");
    return s && !s->isUnloading() && engine().FindByName("LandingCanvas");
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine().Step(1.0 / 60);
  }
  // The extra frame makes up for the cast rounding down: 0.5 gives 31 frames, never less than the
  // time asked for.
  void Seconds(double s) { Frames(static_cast<int>(s * 60) + 1); }

  // A signed-in child with this balance, these held items ({id: count})
  // and this latest open world; the top bar and the backpack resync.
  void SignIn(int64_t marbles, const json& held, int32_t latestWorld = 1, json offer = Offer()) {
    json items = json::object();
    // Turns the short form into the record's form: {"heart1": 3} becomes {"heart1":
    // {"itemQuantity": 3}}.
    for (auto& [id, n] : held.items()) items[id] = {{"itemQuantity", n}};
    Lumora::API::Player::_json = json{{"_id", "child1"},
                                      {"firstName", "Cleo"},
                                      {"marbleBits", {{"available", marbles}, {"earned", marbles}}},
                                      {"storeItemList", std::move(offer)},
                                      {"items", items}};
    Lumora::API::Player::playerID = "child1";
    Lumora::API::Player::SetLatestWorldUnlocked(latestWorld);
    Lumora::API::APIUtils::setCurrentAuthToken("token-child1");
    // The top bar as the map shows it: Marbles, shop and bag.
    Marblemoor::TopBarPrefs prefs;
    prefs.displayMarbles = prefs.displayStoreBtn = prefs.displayBagBtn = true;
    prefs.displayAvatar = prefs.displayName = true;
    TopBar().UpdateTopBar(prefs);
    // Runs last, once record, world and top bar are set, so the listeners read the new child. The
    // hook may be empty, and calling an empty std::function would throw.
    if (Lumora::API::PlayerHooks::forceSync) Lumora::API::PlayerHooks::forceSync();
    ASSERT_NE(Marblemoor::RewardCount::instance.get(), nullptr);
  }
  Marblemoor::TopBar& TopBar() { return *Marblemoor::TopBar::instance; }

  Lumora::UI::OverlayScreen& Overlay() { return *Lumora::UI::OverlayScreen::instance; }
  // The overlays' controllers, shown or not.
  Marblemoor::ItemScreenController& StoreScreen() {
    return *Overlay().storeOverlay->GetComponent<Marblemoor::ItemScreenController>();
  }
  Marblemoor::ItemScreenController& BagScreen() {
    return *Overlay().inventoryOverlay->GetComponent<Marblemoor::ItemScreenController>();
  }
  Marblemoor::ItemGrid& StoreGrid() { return *StoreScreen().items; }
  Marblemoor::ItemGrid& Bag() { return *StoreScreen().inventory; }

  void OpenStore() {
    Overlay().ShowStore(true);
    Frames(2);
  }
  void OpenBackpack() {
    Overlay().ShowInventory(true);
    Frames(2);
  }
  // Null means the grid shows no such cell, which some tests expect.
  Marblemoor::ItemButton* Cell(Marblemoor::ItemGrid& grid, const std::string& id) {
    for (auto* b : grid.Buttons())
      if (b->id == id) return b;
    return nullptr;
  }
  // A finger on the object's centre, pressed and lifted.
  void Tap(platform::Object& o) {
    const platform::Vec2 p = platform::RectTransform::Of(o)->CanvasRect().Center();
    game->ui().input().Push({platform::InputEvent::Kind::PointerDown, p, {}});
    game->ui().input().Push({platform::InputEvent::Kind::PointerUp, p, {}});
    Frames(1);
  }
  // Stops a missing cell from being dereferenced; the failure ends this helper, not the test that
  // called it.
  void Tap(Marblemoor::ItemButton* cell) {
    ASSERT_NE(cell, nullptr);
    Tap(cell->object());
  }
  void TapAction(Marblemoor::ItemScreenController& screen) { Tap(screen.itemCard->actionButton->object()); }
  // Requests sent to a path, in order.
  std::vector<platform::HttpRequest> Sent(const std::string& path) const {
    // Matches any part of the address and returns copies, so the list stays as it was when more
    // requests go out.
    std::vector<platform::HttpRequest> out;
    for (const auto& s : http->sent())
      if (s.request.url.find(path) != std::string::npos) out.push_back(s.request);
    return out;
  }
  bool Logged(const std::string& text) const {
    for (const auto& l : log)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  testsupport::TempDir dir;
  std::unique_ptr<Marblemoor::Game> game;
  // Owned by the engine and valid only while game is alive.
  svctest::ManualHttp* http = nullptr;
  std::vector<std::string> log;
  int logId = 0;
};

}  // namespace storetest
