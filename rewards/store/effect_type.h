#pragma once
// The one effect of a store item, and the names item records give it.
#include <map>
#include <string>

namespace Marblemoor {

enum class EffectType { None = 0, Storage = 1, Health = 2, Book = 3 };

// "Storage", "Health", "Book" -> the effect (the map every store component keeps).
const std::map<std::string, EffectType>& EffectTypes();
// The effect a record's "effectType" names, or None for anything else.
EffectType EffectTypeOf(const std::string& name);
// "None", "Storage", "Health", "Book".
const char* EffectTypeName(EffectType effect);

}  // namespace Marblemoor
