#pragma once
// How graphemes spell a word: their letters in order, a split vowel such as
// "a_e" writing its first letter in place and its second after the grapheme
// that follows ("c", "a_e", "k" spell "cake"). Shared by the content
// generator and the content check, so both read spellings alike.
#include <string>
#include <vector>

namespace contentspelling {

inline std::string JoinGraphemes(const std::vector<std::string>& texts) {
  std::string out;
  std::string held;  // the second letter of a split vowel, written after the next grapheme
  for (const std::string& t : texts) {
    std::string pending = held;
    held.clear();
    if (auto us = t.find('_'); us != std::string::npos) {
      out += t.substr(0, us);
      held = t.substr(us + 1);
    } else {
      out += t;
    }
    out += pending;
  }
  return out + held;
}

}  // namespace contentspelling
