// AppInfo: the application's record of machine and game facts, for the
// system summary in the log, the DirectX check and the sound output choice.
// CollectSystemInfo (system information) fills the machine facts, the entry
// the game version, the display window the full-screen flag and the display
// pixel format.
#pragma once

#include <cstdint>
#include <string>

class AppInfo {
 public:
  virtual ~AppInfo() = default;

  std::string processorName;
  std::string processorClockText = "0";
  uint32_t processorClock = 0;
  std::string osText;
  uint32_t physicalMemory = 0;
  std::string physicalMemoryText;
  uint32_t directXVersion = 0;  // major * 256 + minor
  std::string directXVersionText;
  uint32_t desktopDepth = 0;
  uint32_t videoMemory = 0;
  std::string videoMemoryText;
  int32_t desktopWidth = 0;
  int32_t desktopHeight = 0;
  std::string desktopPixelFormatText;
  std::string gameVersionText;
  int32_t fullscreen = 0;
  std::string displayPixelFormatText;
};
