// PropertyVariant: one REG_SZ value of the current user that chooses a
// property variant (language, country or look-and-feel). It reads the value
// when created (empty when absent) and writes it back when destroyed, so that
// after loading the registry holds all three values, empty where they were
// absent. The full path is split at its last backslash into key and name.
#pragma once

#include <string>

#include "platform/RegistryStore.h"

class PropertyVariant {
 public:
  explicit PropertyVariant(const std::string& fullPath) {
    size_t split = fullPath.rfind('\\');
    keyPath_ = split == std::string::npos ? std::string() : fullPath.substr(0, split);
    valueName_ = split == std::string::npos ? fullPath : fullPath.substr(split + 1);
    std::string stored;
    if (platform::RegistryStore::Instance().GetString(platform::RegistryRoot::CurrentUser,
                                                      keyPath_, valueName_, &stored))
      value_ = stored;
  }
  PropertyVariant(const PropertyVariant&) = delete;
  PropertyVariant& operator=(const PropertyVariant&) = delete;
  ~PropertyVariant() {
    // Failures are silent; the registry keeps what it had.
    platform::RegistryStore::Instance().SetString(platform::RegistryRoot::CurrentUser, keyPath_,
                                                  valueName_, value_ + std::string(1, '\0'));
  }

  const std::string& Get() const { return value_; }

 private:
  std::string keyPath_;
  std::string valueName_;
  std::string value_;
};
