#pragma once
// "ChildSelect": one card per child of the home account; tapping a card
// signs that child in. The add-child card comes after the children.
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/ui.h"

namespace Marblemoor {

class ChildSelectScreen : public platform::ComponentOf<ChildSelectScreen> {
 public:
  // The roster of the parent's group (shared with the add-child screen).
  static inline std::optional<nlohmann::json> roster;
  static constexpr float kFirstCardX = 95;
  static constexpr float kCardSpacing = 475;

  platform::Ref<platform::Object> addPlayerButton;  // the add-child card, template of the child cards
  platform::Ref<platform::Object> scrollContent;    // the scroll view's content
  platform::Ref<platform::Button> scrollLeft, scrollRight;

  // Card n's position: x = 95 + 475 n, the add-child card's own y.
  static platform::Vec2 CardPosition(int n, platform::Vec2 addCard);
  void DrawCards();
  void SelectChild(const nlohmann::json& entry, const std::string& shownName);
  int cardsShown() const { return cards_; }

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  int cards_ = 0;
  float scroll_ = 0;
};

void BuildChildSelectScreen(platform::Scene& scene);

}  // namespace Marblemoor
