#pragma once
// Scenes: named groups of root objects, built by registered builder
// functions and loaded additively, in the background, over several frames.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Engine;
class Object;

class Scene {
 public:
  const std::string& name() const { return name_; }
  bool isLoaded() const { return loaded_; }
  bool isUnloading() const { return unloading_; }
  size_t rootCount() const { return roots_.size(); }
  Object* root(size_t i) const { return roots_[i].get(); }
  Object* FindRoot(const std::string& name) const;
  // Searches every object of the scene, depth first.
  Object* Find(const std::string& name) const;

 private:
  friend class Engine;
  friend class Object;
  Scene(Engine* e, std::string n) : engine_(e), name_(std::move(n)) {}
  Engine* engine_;
  std::string name_;
  std::vector<std::unique_ptr<Object>> roots_;
  bool loaded_ = false;
  bool unloading_ = false;
};

using SceneBuilder = std::function<void(Scene&)>;

// An operation that completes over later frames (scene loads and unloads,
// releasing unused assets).
class AsyncOp {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation() const { return allowActivation_; }
  void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
  const std::string& sceneName() const { return scene_; }
  // Runs when the operation completes (on the frame loop).
  void OnCompleted(std::function<void()> fn) { completed_.push_back(std::move(fn)); }

 private:
  friend class Engine;
  enum class Kind { Load, Unload, Release } kind_ = Kind::Load;
  std::string scene_;
  class Scene* target_ = nullptr;  // the scene an unload takes away
  float progress_ = 0;
  bool done_ = false;
  bool allowActivation_ = true;
  std::vector<std::function<void()>> completed_;
};

}  // namespace platform
