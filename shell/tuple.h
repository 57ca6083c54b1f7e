#pragma once
// A pair of two values of independent types, fixed when it is made.
// Deliberately without equality or ordering.
#include <utility>

namespace Lumora::UI {

template <class A, class B>
class Tuple {
 public:
  Tuple(A firstValue, B secondValue) : first(std::move(firstValue)), second(std::move(secondValue)) {}

  const A& getFirst() const { return first; }
  const B& getSecond() const { return second; }

  const A first;
  const B second;
};

}  // namespace Lumora::UI
