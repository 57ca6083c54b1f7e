#pragma once
// The string-keyed event bus. Listeners are called synchronously, in the
// order they were added; changes made during a trigger affect later ones.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace Marblemoor {

// A callback bound to an object; two listeners are the same when they name
// the same object and the same operation.
struct EventListener {
  const void* target = nullptr;
  std::string operation;
  std::function<void()> call;
  bool operator==(const EventListener& o) const { return target == o.target && operation == o.operation; }
};

class EventManager : public platform::ComponentOf<EventManager> {
 public:
  using Event = std::vector<EventListener>;
  std::optional<std::map<std::string, Event>> eventDictionary;

  static EventManager* instance();
  static void StartListening(const std::string& eventName, EventListener listener);
  static void StopListening(const std::string& eventName, const EventListener& listener);
  static void TriggerEvent(const std::string& eventName);

  void Init();
  static inline platform::Ref<EventManager> eventManager;
};

}  // namespace Marblemoor
