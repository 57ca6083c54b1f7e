/*
 * Keeps lists of callbacks by event name and runs them on a trigger. The static methods share one
 * cached bus: starting to listen or triggering looks it up through instance() when needed, while
 * StopListening uses only a bus already cached.
 */
#include "shell/event_manager.h"

#include <algorithm>

#include "platform/log.h"

namespace Marblemoor {

void EventManager::Init() {
  if (!eventDictionary) eventDictionary.emplace();
}

EventManager* EventManager::instance() {
  if (!eventManager) {
    platform::Engine* e = platform::Engine::Current();
    EventManager* found = e ? e->FindFirstOfType<EventManager>() : nullptr;
    if (!found) {
      platform::Log::Error("There is no EventManager in this scene.");
      return nullptr;
    }
    // Init comes before caching, so the other methods can dereference eventDictionary unchecked.
    found->Init();
    eventManager = platform::MakeRef(found);
  }
  return eventManager.get();
}

void EventManager::StartListening(const std::string& eventName, EventListener listener) {
  EventManager* bus = instance();
  if (!bus) return;
  (*bus->eventDictionary)[eventName].push_back(std::move(listener));
}

void EventManager::StopListening(const std::string& eventName, const EventListener& listener) {
  if (!eventManager) return;  // scenes are being torn down, or no bus was ever found
  auto& dict = *eventManager->eventDictionary;
  auto it = dict.find(eventName);
  if (it == dict.end()) return;
  // Removes every entry with the same target and operation, duplicates included.
  std::erase(it->second, listener);
}

void EventManager::TriggerEvent(const std::string& eventName) {
  EventManager* bus = instance();
  if (!bus) return;
  auto it = bus->eventDictionary->find(eventName);
  if (it == bus->eventDictionary->end()) return;
  // The loop runs over a copy, because a listener may add or remove listeners and invalidate the
  // live vector.
  Event snapshot = it->second;
  for (auto& l : snapshot)
    if (l.call) l.call();
}

}  // namespace Marblemoor
