// The process's resident memory as the kernel counts it: the high-water mark
// cleared and read back, in kB, so that a test can bound what a step costs.
#pragma once

#include <cstdio>
#include <string>

namespace test_support {

// A "<field>: N kB" line of /proc/<pid>/status (VmHWM, VmRSS); -1 without it.
inline long StatusKb(const char* field, const std::string& pid = "self") {
  std::FILE* status = std::fopen(("/proc/" + pid + "/status").c_str(), "r");
  if (status == nullptr) return -1;
  const std::string format = std::string(field) + ": %ld kB";
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, format.c_str(), &kb) == 1) break;
  }
  std::fclose(status);
  return kb;
}

// How far the peak resident memory rose above what was resident before f
// ran (kB); -1 when the high-water mark cannot be cleared here.
template <class F>
long PeakGrowthKb(F f) {
  std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
  if (refs == nullptr) return -1;
  const bool cleared = std::fputs("5", refs) >= 0;
  if (std::fclose(refs) != 0 || !cleared) return -1;
  const long before = StatusKb("VmRSS");
  f();
  return StatusKb("VmHWM") - before;
}

}  // namespace test_support
