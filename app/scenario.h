#pragma once
// Scenario files drive the game headless, one command a line:
//   wait SECONDS | frames N | press NAME | type NAME TEXT | drag NAME ONTO_NAME
//   expect-scene NAME | expect-text NAME TEXT | expect-dialog TITLE
//   expect-log TEXT | screenshot FILE.png [WIDTHxHEIGHT]
// Blank lines and lines starting with "#" are skipped. Expectations keep
// stepping frames for up to ten virtual seconds before they fail. A wait is
// a finite number of seconds from 0 to 3600, frames a whole number from 0
// to 1,000,000; a file without a single command fails.
#include <csignal>
#include <functional>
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
  // Checked every frame: once it reads non-zero the run stops and fails
  // (a signal handler sets it).
  void SetStopFlag(const volatile std::sig_atomic_t* stop) { stop_ = stop; }

 private:
  bool Execute(const std::string& command, const std::string& rest);
  bool Poll(const std::function<bool()>& ok);
  bool Press(const std::string& name);
  bool Drag(const std::string& from, const std::string& onto);
  bool Fail(const std::string& why);
  bool Stopped() const { return stop_ && *stop_ != 0; }
  bool Frame();  // false once the run is stopped

  Game& game_;
  platform::Presenter& presenter_;
  std::string failure_;
  std::string baseDir_;
  const volatile std::sig_atomic_t* stop_ = nullptr;
};

}  // namespace Marblemoor
