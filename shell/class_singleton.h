#pragma once
// Base of scene singletons: the first live instance of T registers itself
// in its creation step; a later duplicate destroys its own scene object.
// The registration reads empty once the registered object is destroyed.
#include "platform/engine.h"

namespace Lumora::UI {

template <class T>
class ClassSingleton : public platform::ComponentOf<T> {
 public:
  static T* getInstance() { return instance_.get(); }

 protected:
  void Awake() override { Register(); }
  // True when this object is (or became) the registered instance.
  bool Register() {
    T* self = static_cast<T*>(this);
    if (!instance_) {
      instance_ = platform::MakeRef(self);
      return true;
    }
    if (instance_.get() != self) {
      this->engine().Destroy(&this->object());
      return false;
    }
    return true;
  }
  // For types that derive from the base without registering.
  static inline platform::Ref<T> instance_;
};

}  // namespace Lumora::UI
