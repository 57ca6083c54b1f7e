#pragma once
// A Pairing stage over the in-process backend: the level's cards, their
// sounds and pictures, and a child who drags cards with a finger.
#include <string>
#include <vector>

#include "games/pairing/game_pairing.h"
#include "platform/camera.h"
#include "minigame_fixture.h"

namespace pairtest {

using Marblemoor::GamePairing;
using Marblemoor::GameUtils;
using Marblemoor::Option;

// One pair of letter cards: the question's card and its partner.
inline nlohmann::json Pair(const std::string& a, const std::string& b) {
  auto card = [](const std::string& id) {
    return nlohmann::json{{"id", "l." + id}, {"itemType", "Letter"}, {"text", id}, {"audioFile", id}};
  };
  nlohmann::json q = card(a);
  q["options"] = nlohmann::json::array({card(b)});
  return q;
}

inline nlohmann::json Level(int pairs) {
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < pairs; ++i) {
    const std::string letter(1, static_cast<char>('a' + i));
    items.push_back(Pair(letter, letter));
  }
  return items;
}

class PairingFixture : public minigametest::MiniGameFixture {
 protected:
  Marblemoor::Stage MakePairStage(int pairs) {
    Marblemoor::Stage s = MakeStage(Marblemoor::GameType::Pair, {true, true, false, false}, {true, true, false, false});
    s.ID = "21";
    s.worldID = 2;
    s.totalQuestions = pairs;
    s.answerCase = Marblemoor::ItemCase::Upper;
    s.optionCase = Marblemoor::ItemCase::Lower;
    return s;
  }
  GamePairing* OpenPairing(const Marblemoor::Stage& s) { return Open<GamePairing>(s, "Pairing"); }
  // Serves the level, opens the stage, closes the demonstration and waits
  // for the board.
  GamePairing* Deal(const nlohmann::json& items, const Marblemoor::Stage& s) {
    ServeLevel(items);
    GamePairing* game = OpenPairing(s);
    if (!game || !RunUntil([&] { return DemoShown(); })) return nullptr;
    CloseDemo();
    if (!RunUntil([&] { return game->boardDealt(); })) return nullptr;
    return game;
  }
  // A finger presses a card, moves to a world point in ten steps and lets go.
  void DragTo(const Option& card, platform::Vec3 world) { Finger().Drag(card.object().position(), world, 10); }
  void DragOnto(const Option& card, const Option& other) { DragTo(card, other.object().position()); }
  // The card on the board showing this item, or null.
  Option* Card(GamePairing& g, const std::string& id, int nth = 0) {
    for (auto& ref : g.activeOptions)
      if (Option* o = ref.get(); o && o->item && o->item->ID == id && nth-- == 0) return o;
    return nullptr;
  }
  // The partner of a card on the board.
  Option* PartnerOf(GamePairing& g, const Option& card) {
    for (auto& ref : g.activeOptions)
      if (Option* o = ref.get(); o && o != &card && o->item->matchNumber == card.item->matchNumber) return o;
    return nullptr;
  }
  // A card on the board that is not this card's partner.
  Option* StrangerTo(GamePairing& g, const Option& card) {
    for (auto& ref : g.activeOptions)
      if (Option* o = ref.get(); o && o != &card && o->item->matchNumber != card.item->matchNumber) return o;
    return nullptr;
  }
};

}  // namespace pairtest
