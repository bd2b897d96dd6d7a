// The debug report after a failure: its text, with the nearest Linux values
// for the process, system and start-up facts, the question and the POST.
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/Paths.h"
#include "platform/Window.h"
#include "services/facade/GameServices.h"

namespace {

const char* kDefaultTitle = "Fatal exception.";
const char* kDefaultQuestion =
    "Something went wrong with the program.\nAn error report has been created and can be sent to "
    "Kolvane.\nThis report will help us to find the cause of the problem.\nSending the report "
    "requires an active Internet connection.\n\nWould you like to send the error report?";

struct KernelVersion {
  int major = 0;
  int minor = 0;
  int build = 0;
  std::string system;   // in place of the platform id
  std::string version;  // in place of the service-pack text
};

KernelVersion ReadKernelVersion() {
  KernelVersion k;
  utsname u;
  if (uname(&u) == 0) {
    std::sscanf(u.release, "%d.%d.%d", &k.major, &k.minor, &k.build);
    k.system = u.sysname;
    k.version = u.version;
  }
  return k;
}

// "cpu family" and "model"/"stepping" of the first processor, for the
// processor level and revision.
void ReadCpuFacts(int* level, int* revision) {
  *level = 0;
  *revision = 0;
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  int model = 0;
  int stepping = 0;
  bool haveFamily = false, haveModel = false, haveStepping = false;
  while (std::getline(in, line) && !(haveFamily && haveModel && haveStepping)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
    const int value = std::atoi(line.c_str() + colon + 1);
    if (key == "cpu family" && !haveFamily) {
      *level = value;
      haveFamily = true;
    } else if (key == "model" && !haveModel) {
      model = value;
      haveModel = true;
    } else if (key == "stepping" && !haveStepping) {
      stepping = value;
      haveStepping = true;
    }
  }
  *revision = ((model & 0xFF) << 8) | (stepping & 0xFF);
}

int ProcessorType() {
#if defined(__x86_64__)
  return 8664;
#elif defined(__i386__)
  return 586;
#elif defined(__aarch64__)
  return 0xAA64;
#else
  return 0;
#endif
}

std::string SystemInfoLine() {
  const long page = sysconf(_SC_PAGESIZE);
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  uint32_t mask = 0;
  for (long i = 0; i < processors && i < 32; ++i) mask |= 1u << i;
  int level = 0;
  int revision = 0;
  ReadCpuFacts(&level, &revision);
  // The lowest and highest addresses a program may map, as signed 32-bit
  // numbers like the rest of the line.
  long lowest = 65536;
  std::ifstream minAddr("/proc/sys/vm/mmap_min_addr");
  minAddr >> lowest;
  const int32_t highest = static_cast<int32_t>(0x7FFEFFFF);
  return std::to_string(page) + " " + std::to_string(static_cast<int32_t>(lowest)) + " " +
         std::to_string(highest) + " " + std::to_string(static_cast<int32_t>(mask)) + " " +
         std::to_string(processors) + " " + std::to_string(ProcessorType()) + " " +
         std::to_string(page) + " " + std::to_string(static_cast<uint16_t>(level)) + " " +
         std::to_string(static_cast<uint16_t>(revision));
}

std::string StartupInfoLine() {
  // A program started from a desktop has no start-up window placement; the
  // title is the program's path and the show-window value SW_SHOWNORMAL.
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  const std::string title = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
  return title + " 0 0 0 0 0 0 0 0 1";
}

}  // namespace

std::string GameServices::BuildDebugReport(uint8_t systemException, const char* customText) {
  GameServiceSettings* settings = GetSettings();
  const KernelVersion kernel = ReadKernelVersion();
  std::string report = "Kolvane debug report\nproduct: ";
  report += settings ? std::to_string(settings->GetGameSetId()) : "Unknown";
  report += "\nSkinnedGameID: ";
  report += settings ? std::to_string(settings->GetSkinnedGameId()) : "Unknown";
  report += "\nProcessVersion: ";
  report += std::to_string(static_cast<int32_t>((kernel.major << 16) | (kernel.minor & 0xFFFF)));
  report += "\nSystemException: ";
  report += systemException ? "true" : "false";
  report += "\nOS version: " + std::to_string(kernel.major) + "." + std::to_string(kernel.minor) + " " +
            std::to_string(kernel.build) + " " + kernel.system + " " + kernel.version;
  report += "\nSystem Info: " + SystemInfoLine();
  report += "\nStartup Info: " + StartupInfoLine();
  report += "\nCustom text:\n";
  if (customText) report += customText;
  return report;
}

void GameServices::SendDebugReport(uint8_t systemException, const char* customText, uint8_t ask) {
  try {
    const std::string report = BuildDebugReport(systemException, customText);
    std::string title = kDefaultTitle;
    std::string question = kDefaultQuestion;
    if (!texts_.empty()) {
      // The text table's entries replace the defaults; a missing entry
      // keeps its default.
      if (const char* t = GetStringTableEntry(kReportTitleEntry)) title = t;
      if (const char* q = GetStringTableEntry(kReportQuestionEntry)) question = q;
    }
    if (ask) {
      // No is the default answer: without a dialog nothing is sent.
      const int answer =
          questionAsker_ ? questionAsker_(title, question)
                         : platform::MessageBoxA(nullptr, question.c_str(), title.c_str(),
                                                 platform::MB_YESNO | platform::MB_ICONERROR | platform::MB_DEFBUTTON2);
      if (answer != platform::IDYES) return;
    }
    if (GameServiceSettings* settings = GetSettings()) HttpPost(report, settings->GetDebugUrl());
  } catch (...) {
    // Called on the way out of a failed run: nothing may escape from here.
  }
}
