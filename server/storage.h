#pragma once
// What the service keeps between runs. Route groups talk to this interface
// only; SqliteStorage is the default implementation.
#include <optional>
#include <stdexcept>
#include <string>

namespace server {

// Raised when the store cannot do what was asked; the HTTP layer answers
// such requests with 500.
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Storage {
 public:
  virtual ~Storage() = default;

  // Version of the schema the store is at (the last migration applied).
  virtual int SchemaVersion() const = 0;

  // Small named values about this installation ("created_at", ...).
  virtual std::optional<std::string> GetSetting(const std::string& key) = 0;
  virtual void PutSetting(const std::string& key, const std::string& value) = 0;
};

}  // namespace server
