/*
 * Translates effect names to enum values through a constant map built on first use, and back
 * through a switch. A new effect has to be added to both.
 */
#include "rewards/store/effect_type.h"

namespace Marblemoor {

const std::map<std::string, EffectType>& EffectTypes() {
  static const std::map<std::string, EffectType> types{
      {"Storage", EffectType::Storage}, {"Health", EffectType::Health}, {"Book", EffectType::Book}};
  return types;
}

EffectType EffectTypeOf(const std::string& name) {
  // The match is exact, so "book" in lower case gives None.
  auto it = EffectTypes().find(name);
  return it == EffectTypes().end() ? EffectType::None : it->second;
}

const char* EffectTypeName(EffectType effect) {
  switch (effect) {
    case EffectType::Storage: return "Storage";
    case EffectType::Health: return "Health";
    case EffectType::Book: return "Book";
    case EffectType::None: break;
  }
  return "None";
}

}  // namespace Marblemoor
