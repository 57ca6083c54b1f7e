#pragma once
// docs/curriculum.md: the teaching sequence, world by world, as a person
// reads it, written from the same tables as the game content.
#include <string>

#include "levels.h"
#include "model.h"

namespace mmcontent {

std::string CurriculumDoc(const Curriculum& c, const Json& game);

}  // namespace mmcontent
