#pragma once
// Stored preferences: a key-value store of strings, integers and floats.
// Every write is durable when the call returns. A missing key reads as the
// default ("" / 0). Kinds are kept apart: GetInt of a string key reads 0.
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Preferences {
 public:
  virtual ~Preferences() = default;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view fallback = "") const = 0;
  virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
  virtual float GetFloat(std::string_view key, float fallback = 0) const = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
};

std::unique_ptr<Preferences> MakeMemoryPreferences();
// Opens (creating if needed) the store file; on failure logs one error line
// and returns an in-memory store so the game still runs.
std::unique_ptr<Preferences> OpenPreferences(const std::string& file);

}  // namespace platform
