#pragma once
// "HomeSchool": the choice between playing at home and at school.
#include "platform/engine.h"

namespace Marblemoor {

class HomeSchoolScreen : public platform::ComponentOf<HomeSchoolScreen> {
 public:
  // Resumes the remembered home sign-in, or opens the registration screen.
  void HomeAccount();
  // Opens class select for a student device with remembered classes,
  // otherwise the class code screen.
  void SchoolAccount();
};

void BuildHomeSchoolScreen(platform::Scene& scene);

}  // namespace Marblemoor
