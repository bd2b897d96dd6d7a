// ScriptText: the bytes of one script file, registered by the Script
// resource and run by the script host. Shared by reference counting.
#pragma once

#include "engine/resources/Archive.h"

class ScriptText : public ArchiveBuffer {
 public:
  ScriptText() = default;
  ~ScriptText() override;
};
