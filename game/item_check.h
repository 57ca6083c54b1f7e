#pragma once
// Whether an item can be shown as a stage's contents ask: a picture when
// the contents want one, and at least one thing to see or hear. Mini-games
// check their level with it and give up on one they cannot play.
#include <string>

#include "content/item.h"

namespace Marblemoor {

// Empty when the item can be shown; otherwise what it lacks, for the log.
std::string WhatItemLacks(const Item& item, const OptionContent& contents);

}  // namespace Marblemoor
