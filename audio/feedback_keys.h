#pragma once
// Every key of the recorded lines the game speaks or plays, by group. The
// keys are matched exactly (letter case included). Lists that a caller
// picks one line from at random are arrays.
#include <array>
#include <string_view>

namespace Marblemoor {

struct FeedbackKeys {
  // Phrases ("Phrase").
  static constexpr std::string_view welcome = "welcometoMM";
  static constexpr std::string_view findYourPlayerCard = "findyourplayercard";
  static constexpr std::string_view enterAccessCode = "enteraccesscode";
  static constexpr std::string_view enterPlayerCode = "enterplayercode";
  // Said at random when a stage ends, by the stars earned.
  static constexpr std::array<std::string_view, 3> threeStars{"awesome", "excellent", "superb"};
  static constexpr std::array<std::string_view, 4> twoStars{"greatjob", "welldone", "verygood", "nice"};
  static constexpr std::array<std::string_view, 7> oneStar{"yourmakingprogress", "goodtry",        "almostthere",
                                                           "goforall",           "youwantitall",   "youonlyneedafew",
                                                           "againagainagain"};
  static constexpr std::array<std::string_view, 4> noStars{"letskeep", "thisishard", "youllgetit",
                                                           "thisoneistroublesome"};
  // Warnings ("Warning").
  static constexpr std::array<std::string_view, 3> codeRejected{"whoops", "seeifanadult", "letsgivethatcode"};
  static constexpr std::string_view connectionLost = "heywhoturnedoff";
  static constexpr std::string_view outOfDate = "ohno";
  // Tones ("Tone/wav").
  static constexpr std::string_view positive = "positive";
  static constexpr std::string_view negative = "negative";
  // Reward sounds, loaded by their full path.
  static constexpr std::string_view gainHeart = "Feedback/Rewards/gain_heart";
  static constexpr std::string_view buySound = "Feedback/Rewards/buy_sound";
  static constexpr std::string_view allHearts = "Feedback/Rewards/you_have_all_your_hearts";
};

}  // namespace Marblemoor
