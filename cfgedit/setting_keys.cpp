// The settings as the command-line options name them.
#include "cfgedit.h"

const SettingKey* SettingKeyNamed(std::string_view key) {
  for (const SettingKey& entry : kSettingKeys) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}
