#pragma once
// "PlayerSelect": one card per student of the chosen class; a tap opens the
// player code screen for that student.
#include <nlohmann/json.hpp>

#include "platform/ui.h"

namespace Marblemoor {

class PlayerSelectScreen : public platform::ComponentOf<PlayerSelectScreen> {
 public:
  // The roster of the chosen class.
  static inline nlohmann::json roster = nlohmann::json::array();
  platform::Ref<platform::Object> buttonContainer;
  platform::Ref<platform::Object> buttonTemplate;  // a card carrying a PlayerButton
  int cardsShown() const { return cards_; }

 protected:
  void Start() override;

 private:
  int cards_ = 0;
};

class PlayerButton : public platform::ComponentOf<PlayerButton> {
 public:
  nlohmann::json player;
  platform::Ref<platform::Text> playerNameText;
  platform::Ref<platform::Image> avatarImage;
  std::string avatarString;

  void SelectPlayer();
  void OnCloned(const platform::CloneMap& map) override;
};

void BuildPlayerSelectScreen(platform::Scene& scene);

}  // namespace Marblemoor
