/*
 * Returns at the first lack found, testing for a wanted picture before asking whether anything can
 * be seen or heard.
 */
#include "game/item_check.h"

namespace Marblemoor {

std::string WhatItemLacks(const Item& item, const OptionContent& contents) {
  const std::string name = "item \"" + item.ID + "\"";
  if (contents.hasImage && !item.image) return name + " has no picture";
  // Word and picture are alternatives here: a picture without its word passes.
  const bool seen = (contents.hasText && !item.text.empty()) || (contents.hasImage && item.image);
  const bool heard = (contents.hasAudio || contents.hasPhoneme) && item.audioFile;  // a phoneme is a sound
  if (!seen && !heard) return name + " has nothing to show or play";
  return {};
}

}  // namespace Marblemoor
