#pragma once
// Scenario files drive the game headless, one command a line:
//   wait SECONDS | frames N | press NAME | type NAME TEXT | drag NAME ONTO_NAME
//   expect-scene NAME | expect-text NAME TEXT | expect-dialog TITLE
//   expect-log TEXT | screenshot FILE.png
// Blank lines and lines starting with "#" are skipped. Expectations keep
// stepping frames for up to ten virtual seconds before they fail.
#include <string>

#include "app/game.h"
#include "platform/draw.h"

namespace Marblemoor {

class ScenarioRunner {
 public:
  ScenarioRunner(Game& game, platform::Presenter& presenter) : game_(game), presenter_(presenter) {}
  // Runs the file; returns 0, or 1 after printing the first failure.
  int Run(const std::string& path);
  const std::string& failure() const { return failure_; }

 private:
  bool Execute(const std::string& command, const std::string& rest);
  bool Poll(const std::function<bool()>& ok);
  bool Press(const std::string& name);
  bool Drag(const std::string& from, const std::string& onto);
  bool Fail(const std::string& why);
  void Frame() { game_.engine().Step(1.0 / 60); }

  Game& game_;
  platform::Presenter& presenter_;
  std::string failure_;
  std::string baseDir_;
};

}  // namespace Marblemoor
