#pragma once
// The screenshot key for making store pictures: "k" saves the screen at
// three times its resolution into the data folder's "Screenshots", in a
// folder per aspect ("16x9", "3x2", "4x3"), named by the local date and
// time ("yyyy-MM-dd_HH-mm-ss.png").
#include <ctime>
#include <optional>
#include <string>

#include "platform/engine.h"

namespace Marblemoor {

class Screenshot : public platform::ComponentOf<Screenshot> {
 public:
  static constexpr int kSuperSize = 3;
  static constexpr const char* kKey = "k";

  // "16x9" from 1.7 on, "3x2" from 1.5 on, else "4x3".
  static std::string AspectFolder(float aspect);
  // DATA/Screenshots/ASPECT/yyyy-MM-dd_HH-mm-ss.png
  static std::string FileName(const std::tm& local);
  // Makes the folders and saves the shot; the file's path, or none when
  // it could not be written.
  std::optional<std::string> Capture();

 protected:
  void Update() override;
};

}  // namespace Marblemoor
