#pragma once
// How hard repeated failures are slowed down (see Throttle).
#include "server/throttle.h"

namespace server {

// One user or player: five free tries (a child who mistypes three times
// gets in on the fourth at once), then waits of 2 s, 4 s, ... up to 10
// minutes. With four-picture codes of six pictures (1,296 codes) a script
// needs about 650 tries on average: four and a half days.
constexpr ThrottleRule kUserThrottle{5, 2, 600, 24 * 3600};
// All players of one class together: a classroom's worth of typos free,
// then the same doubling waits, so that spreading guesses over the class's
// players gains little.
constexpr ThrottleRule kClassThrottle{30, 2, 600, 15 * 60};
// One client address asking for classes by unknown codes.
constexpr ThrottleRule kAddressThrottle{10, 5, 300, 3600};

}  // namespace server
