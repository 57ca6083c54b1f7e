/*
 * Plays a text script against the game and reports pass or fail. Run reads one line at a time,
 * splits off its first word and hands both parts to Execute, which steps the engine, pushes
 * pointer and text events into the UI, or polls for a state. Game time passes only through Frame,
 * so the stop flag is looked at around each step. A failed command leaves its reason in failure_,
 * and Run prints it with the line number and ends there.
 */
#include "app/scenario.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/log.h"
#include "platform/ui.h"
#include "shell/dialog_overlay.h"

namespace Marblemoor {

using namespace platform;

namespace {
constexpr double kExpectTimeout = 10.0;

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Used twice for commands with two arguments: "type NameBox two words" gives "type" and "NameBox
// two words", then "NameBox" and "two words". The first part therefore can't hold a space, while
// the second keeps its inner spaces.
std::pair<std::string, std::string> SplitFirst(const std::string& s) {
  size_t sp = s.find_first_of(" \t");
  if (sp == std::string::npos) return {s, ""};
  return {s.substr(0, sp), Trim(s.substr(sp + 1))};
}

Text* TextOf(Object* o) { return o ? o->GetComponentInChildren<Text>() : nullptr; }

// A whole number or a finite decimal, the whole text and nothing else.
bool ParseNumber(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // The end test refuses "5s", where parsing stops at the "s". from_chars also reads "inf" and
  // "nan" as doubles, so isfinite has to turn those away.
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool ParseCount(const std::string& text, long& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // "2.5" stops at the point and is refused; a number too large for long comes back as an error in
  // ec.
  return ec == std::errc() && ptr == end;
}

bool Within(const Object* o, const Object* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}
}  // namespace

bool ScenarioRunner::Fail(const std::string& why) {
  failure_ = why;
  return false;
}

bool ScenarioRunner::Frame() {
  if (Stopped()) return false;
  game_.engine().Step(1.0 / 60);
  return !Stopped();
}

// Tests the condition before stepping, so one that already holds costs no frame. The deadline is
// in engine time, not wall time, which makes the result independent of how fast the machine runs.
// False means either timeout or stop; callers needn't tell them apart, as Run checks for a stop
// first.
bool ScenarioRunner::Poll(const std::function<bool()>& ok) {
  double end = game_.engine().time() + kExpectTimeout;
  while (!ok()) {
    if (game_.engine().time() >= end || !Frame()) return false;
  }
  return true;
}

bool ScenarioRunner::Press(const std::string& name) {
  Object* target = nullptr;
  // The lambda stores the object on each try, so target is the one found by the last, successful
  // lookup.
  if (!Poll([&] { return (target = game_.engine().FindByName(name)) && target->activeInHierarchy(); }))
    return Fail("press " + name + ": no active object of that name");
  auto* rt = RectTransform::Of(*target);
  if (!rt) return Fail("press " + name + ": the object has no place on screen");
  Vec2 at = rt->CanvasRect().Center();
  // A press goes to a screen position, not to the object, so the topmost hit must be the target or
  // something inside it, such as a button's label. A null hit fails Within and is reported as
  // nothing taking presses.
  Object* hit = game_.ui().HitTest(at);
  if (!Within(hit, target))
    return Fail("press " + name + ": covered by " + (hit ? "\"" + hit->name() + "\"" : std::string("nothing that takes presses")));
  game_.ui().input().Push({InputEvent::Kind::PointerDown, at, {}});
  Frame();
  // Down and up go in separate frames, so the game gets a step with the pointer held.
  game_.ui().input().Push({InputEvent::Kind::PointerUp, at, {}});
  Frame();
  return true;
}

bool ScenarioRunner::Drag(const std::string& from, const std::string& onto) {
  // Unlike Press, this doesn't wait for the objects: both must exist when the command starts.
  Object* a = game_.engine().FindByName(from);
  Object* b = game_.engine().FindByName(onto);
  if (!a || !b) return Fail("drag " + from + " " + onto + ": object not found");
  auto* ra = RectTransform::Of(*a);
  auto* rb = RectTransform::Of(*b);
  if (!ra || !rb) return Fail("drag " + from + " " + onto + ": the objects have no place on screen");
  Vec2 p = ra->CanvasRect().Center(), q = rb->CanvasRect().Center();
  auto& in = game_.ui().input();
  in.Push({InputEvent::Kind::PointerDown, p, {}});
  Frame();
  // Ten moves, one a frame, each a tenth of the way: from x 0 to x 100 the pointer visits 10, 20
  // and so on to 100, so it is already at the goal before the release.
  for (int i = 1; i <= 10; ++i) {
    in.Push({InputEvent::Kind::PointerMove, p + (q - p) * (i / 10.f), {}});
    Frame();
  }
  in.Push({InputEvent::Kind::PointerUp, q, {}});
  Frame();
  return true;
}

bool ScenarioRunner::Execute(const std::string& command, const std::string& rest) {
  Engine& e = game_.engine();
  if (command == "wait") {
    double seconds = 0;
    if (!ParseNumber(rest, seconds) || seconds < 0 || seconds > 3600)
      return Fail("wait: bad argument \"" + rest + "\": it is not a number of seconds from 0 to 3600");
    // The small margin absorbs rounding in the summed 1/60 steps, which could otherwise cost one
    // frame too many. "wait 0" steps no frame.
    const double end = e.time() + seconds - 1e-9;
    while (e.time() < end)
      if (!Frame()) return true;  // the caller reports the stop
    return true;
  }
  if (command == "frames") {
    long count = 0;
    if (!ParseCount(rest, count) || count < 0 || count > 1000000)
      return Fail("frames: bad argument \"" + rest + "\": it is not a whole number of frames from 0 to 1000000");
    for (long i = 0; i < count; ++i)
      if (!Frame()) return true;
    return true;
  }
  if (command == "press") return Press(rest);
  if (command == "type") {
    auto [name, text] = SplitFirst(rest);
    // The target must be a text field before anything is pressed.
    Object* target = nullptr;
    if (!Poll([&] { return (target = e.FindByName(name)) && target->activeInHierarchy(); }))
      return Fail("type " + name + ": no active object of that name");
    if (!target->GetComponentInChildren<InputField>()) return Fail("type " + name + ": not a text field");
    if (!Press(name)) return false;
    // A text event carries no position, so the press above must come first to choose the field.
    game_.ui().input().Push({InputEvent::Kind::Text, {}, text});
    Frame();
    return true;
  }
  if (command == "drag") {
    auto [a, b] = SplitFirst(rest);
    return Drag(a, b);
  }
  if (command == "expect-scene") {
    if (Poll([&] {
          Scene* s = e.sceneByName(rest);
          return s && !s->isUnloading();
        }))
      return true;
    std::string loaded;
    for (auto& n : e.LoadedSceneNames()) loaded += " " + n;
    return Fail("expected scene " + rest + " to be loaded; loaded:" + loaded);
  }
  if (command == "expect-text") {
    auto [name, text] = SplitFirst(rest);
    std::string seen = "(no such object)";
    if (Poll([&] {
          Text* t = TextOf(e.FindByName(name));
          // Keeps the last text read, so that a timeout can say what stood there instead; the
          // placeholder remains only if no text was ever found.
          if (t) seen = "\"" + t->text + "\"";
          return t && t->text == text;
        }))
      return true;
    return Fail("expected " + name + " to read \"" + text + "\", it reads " + seen);
  }
  if (command == "expect-dialog") {
    if (Poll([&] {
          auto* d = Lumora::UI::DialogOverlay::getInstance();
          return d && d->isShowing() && d->titleText && d->titleText->text == rest;
        }))
      return true;
    return Fail("expected the dialog \"" + rest + "\"");
  }
  if (command == "expect-log") {
    if (Poll([&] { return Log::Contains(rest); })) return true;
    return Fail("expected a log line containing \"" + rest + "\"");
  }
  if (command == "screenshot") {
    // screenshot FILE [WIDTHxHEIGHT]
    std::string file = rest;
    int width = 0, height = 0;
    // Whatever follows the last space must be a size: "my shot.png 1280x720" saves "my shot.png",
    // but "my shot.png" alone is refused because "shot.png" is no size. Width stays 0 when none is
    // given, which selects the plain SaveScreenshot below.
    if (const size_t space = rest.rfind(' '); space != std::string::npos) {
      char x = 0;
      std::istringstream size(rest.substr(space + 1));
      if (!(size >> width >> x >> height) || x != 'x' || width < 16 || height < 16 || width > 8192 || height > 8192)
        return Fail("screenshot wants a file and optionally a size such as 1280x720, not \"" + rest + "\"");
      file = rest.substr(0, space);
    }
    std::filesystem::path out(file);
    if (out.is_relative()) out = std::filesystem::current_path() / out;
    // Paints the present state without stepping a frame, so a screenshot doesn't move the game on.
    DrawList frame;
    game_.ui().Paint(frame);
    const bool written = width ? presenter_.SaveScreenshotAt(frame, out.string(), width, height)
                               : presenter_.SaveScreenshot(frame, out.string());
    if (!written) return Fail("screenshot " + rest + " could not be written");
    std::cout << "screenshot written: " << out.string() << std::endl;
    return true;
  }
  return Fail("unknown command \"" + command + "\"");
}

int ScenarioRunner::Run(const std::string& path) {
  std::error_code ec;
  std::ifstream in;
  // Checked first because opening a directory as a stream can succeed on some systems; the error
  // code keeps a bad path from throwing.
  if (std::filesystem::is_regular_file(path, ec)) in.open(path);
  if (!in.is_open() || !in) {
    std::cerr << "scenario " << path << ": cannot be read (not a readable file)" << std::endl;
    return 1;
  }
  std::string line;
  int number = 0, commands = 0;
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    ++commands;
    auto [command, rest] = SplitFirst(line);
    bool ok;
    try {
      ok = Execute(command, rest);
    } catch (const std::exception& ex) {
      ok = Fail(command + ": bad argument \"" + rest + "\"");
    }
    // Must come before the test of ok: "wait" and "frames" return true when cut short, and a
    // stopped Poll would be reported as a failed expectation.
    if (Stopped()) {
      std::cerr << "scenario " << path << ":" << number << ": stopped by a signal before the end" << std::endl;
      return 1;
    }
    if (!ok) {
      std::cerr << "scenario " << path << ":" << number << ": " << failure_ << std::endl;
      return 1;
    }
  }
  if (commands == 0) {
    Fail("no commands");
    std::cerr << "scenario " << path << ": has no commands" << std::endl;
    return 1;
  }
  std::cout << "scenario " << path << ": all " << commands << " commands passed" << std::endl;
  return 0;
}

}  // namespace Marblemoor
