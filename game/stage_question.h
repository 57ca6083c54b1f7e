#pragma once
// One question of a stage, built by a mini-game from one entry of the
// level's items.
#include <memory>
#include <vector>

#include "content/item.h"

namespace Marblemoor {

struct StageQuestion {
  std::shared_ptr<Item> question;
  std::vector<std::shared_ptr<Item>> options;       // from the entry's "options"
  std::vector<std::shared_ptr<Item>> rightAnswers;  // where a game needs them apart
  bool isRight = false;                             // true-or-false: the statement is true
};

}  // namespace Marblemoor
