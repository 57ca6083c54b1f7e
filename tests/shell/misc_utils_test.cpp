/*
 * Pins down small building blocks that other code relies on: a fixed pair type, the event names
 * and the animation parameter names. The pair's limits are checked at compile time, so breaking
 * one stops the build and not just a test.
 */
#include <gtest/gtest.h>

#include <concepts>
#include <string>
#include <type_traits>

#include "shell/animation_constants.h"
#include "shell/event_constants.h"
#include "shell/tuple.h"

namespace {

using Lumora::UI::AnimationConstants;
using Lumora::UI::Tuple;
using Marblemoor::EventConstants;

TEST(TupleTest, HoldsTwoValuesOfIndependentTypes) {
  const Tuple<int, std::string> pair(3, "three");
  EXPECT_EQ(pair.getFirst(), 3);
  EXPECT_EQ(pair.getSecond(), "three");
  EXPECT_EQ(pair.first, 3);
  EXPECT_EQ(pair.second, "three");
}

// Set once at construction, and deliberately neither comparable nor ordered.
static_assert(!std::is_copy_assignable_v<Tuple<int, std::string>>);
static_assert(!std::equality_comparable<Tuple<int, int>>);
static_assert(!std::totally_ordered<Tuple<int, int>>);
// Copying into a new pair stays allowed; only overwriting an existing one is ruled out.
static_assert(std::is_copy_constructible_v<Tuple<int, std::string>>);

TEST(EventConstantsTest, NamesOnTheBus) {
  // Each constant is compared with its literal text. Code that uses the constant would still
  // compile after a changed value, but listeners registered under the literal name would no longer
  // be reached.
  const std::pair<std::string_view, const char*> table[] = {
      {EventConstants::startStage, "startStage"},
      {EventConstants::newQuestion, "newQuestion"},
      {EventConstants::updateMeter, "updateMeter"},
      {EventConstants::questionCorrect, "questionCorrect"},
      {EventConstants::questionIncorrect, "questionIncorrect"},
      {EventConstants::questionComplete, "questionComplete"},
      {EventConstants::questionCompleteImperfect, "questionCompleteImperfect"},
      {EventConstants::hint, "hint"},
      {EventConstants::gameOver, "gameOver"},
  };
  for (const auto& [field, name] : table) EXPECT_EQ(field, name);
}

TEST(AnimationConstantsTest, ParameterNames) {
  // These values start with a capital, unlike the event names: `hint` is "Hint" here but "hint" on
  // the bus.
  const std::pair<std::string_view, const char*> table[] = {
      {AnimationConstants::drag, "Drag"},     {AnimationConstants::accept, "Accept"},
      {AnimationConstants::reject, "Reject"}, {AnimationConstants::submit, "Submit"},
      {AnimationConstants::clear, "Clear"},   {AnimationConstants::exit, "Exit"},
      {AnimationConstants::hint, "Hint"},
  };
  for (const auto& [field, name] : table) EXPECT_EQ(field, name);
}

}  // namespace
