// System information: CPUID identification, clock measurement, operating
// system, memory, DirectX and desktop facts.
#include "engine/base/SystemInfo.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define TILVARAN_X86 1
#else
#define TILVARAN_X86 0
#endif

#include "engine/base/StringUtils.h"
#include "engine/display/Surface.h"
#include "platform/Window.h"

namespace {

void ProcessorCpuid(uint32_t leaf, uint32_t r[4]) {
#if TILVARAN_X86
  __cpuid_count(leaf, 0, r[0], r[1], r[2], r[3]);
#else
  r[0] = r[1] = r[2] = r[3] = 0;
#endif
}

CpuidSource g_cpuid = nullptr;
MhzMeasurement g_measurement = nullptr;

struct DirectXVersion {
  int32_t major = 7;
  int32_t minor = 0;
  char letter = ' ';
};
DirectXVersion g_directX;

std::string RegistersText(const uint32_t* words, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    for (int b = 0; b < 4; ++b) text.push_back(static_cast<char>((words[i] >> (8 * b)) & 0xFF));
  return text;
}

}  // namespace

void SetCpuidSource(CpuidSource source) { g_cpuid = source; }
void SetMhzMeasurement(MhzMeasurement measurement) { g_measurement = measurement; }

void ReadCpuid(uint32_t leaf, uint32_t registers[4]) {
  (g_cpuid ? g_cpuid : ProcessorCpuid)(leaf, registers);
}

namespace {

// The four registers one leaf answers.
CpuidRegisters ReadLeafRegisters(uint32_t leaf) {
  uint32_t r[4];
  ReadCpuid(leaf, r);
  CpuidRegisters c;
  c.SetEax(r[0]);
  c.SetEbx(r[1]);
  c.SetEcx(r[2]);
  c.SetEdx(r[3]);
  return c;
}

}  // namespace

void CpuInfo::SetVendor(const std::string& vendor) {
  vendor_ = vendor;
  if (vendor == "GenuineIntel") vendorCode_ = 1;
  else if (vendor == "AuthenticAMD") vendorCode_ = 2;
  else if (vendor == "CyrixInstead") vendorCode_ = 3;
  else if (vendor == "CentaurHauls") vendorCode_ = 4;
  else vendorCode_ = 0;
}

SystemInfo::SystemInfo(bool measure) {
  Detect();
  if (measure) MeasureCpuMhz();
}

void SystemInfo::Detect() {
  long count = sysconf(_SC_NPROCESSORS_ONLN);
  processorCountText_ = std::to_string(count > 0 ? count : 1);
  DetectCpu();
}

uint32_t SystemInfo::GetCpuMhz() const {
  return static_cast<uint32_t>(std::strtoul(mhzText_.c_str(), nullptr, 10));
}

uint32_t SystemInfo::GetProcessorCount() const {
  return static_cast<uint32_t>(std::strtoul(processorCountText_.c_str(), nullptr, 10));
}

void SystemInfo::Assign(const SystemInfo& other) {
  cpu_ = other.cpu_;
  mhzText_ = other.mhzText_;
  processorCountText_ = other.processorCountText_;
}

bool SystemInfo::HasCpuid() {
  // Every x86-64 processor has CPUID (its flag bit 21 can always be toggled).
  return TILVARAN_X86 != 0 || g_cpuid != nullptr;
}

void SystemInfo::DetectCpu() {
  if (!HasCpuid()) return;
  cpu_.SetCpuidSupported(true);
  uint32_t highest = ReadVendor();
  if (highest >= 2) ReadCacheDescriptors();
  if (highest < 1) return;
  ReadStandardLeaf();
  if (cpu_.GetVendorCode() == 1) IdentifyIntelProcessor();
  uint32_t extended = GetMaxExtendedLeaf();
  if (extended >= 0x80000006u) ReadExtendedLeaf6();
  if (extended >= 0x80000005u) ReadExtendedLeaf5();
  if (extended >= 0x80000004u) ReadBrandString();
  if (extended >= 0x80000001u) ReadExtendedFeatures();
}

uint32_t SystemInfo::ReadVendor() {
  uint32_t r[4];
  ReadCpuid(0, r);
  if (r[0] != 0) {
    const uint32_t words[3] = {r[1], r[3], r[2]};  // EBX, EDX, ECX
    cpu_.SetVendor(RegistersText(words, 3));
  }
  return r[0];
}

void SystemInfo::ReadStandardLeaf() {
  uint32_t r[4];
  ReadCpuid(1, r);
  cpu_.SetSignature(r[0]);
  cpu_.SetLeaf1Ebx(r[1]);
  cpu_.SetLeaf1Ecx(r[2]);
  cpu_.SetFeatureEdx(r[3]);
}

void SystemInfo::ReadCacheDescriptors() {
  uint32_t r[4];
  ReadCpuid(2, r);
  CpuidRegisters cache;
  if ((r[0] & 0xFF) == 1) {
    cache.SetEax(r[0]);
    cache.SetEbx(r[1]);
    cache.SetEcx(r[2]);
    cache.SetEdx(r[3]);
  }
  cpu_.SetCacheRegisters(cache);
}

uint32_t SystemInfo::ScanCacheDescriptor() {
  const CpuidRegisters& c = cpu_.GetCacheRegisters();
  const uint32_t regs[4] = {c.GetEax(), c.GetEbx(), c.GetEcx(), c.GetEdx()};
  uint32_t found = 0;
  for (int i = 0; i < 4; ++i) {
    for (int b = (i == 0 ? 1 : 0); b < 4; ++b) {
      uint32_t d = (regs[i] >> (8 * b)) & 0xFF;
      if (d == 0x40) found |= 1;
      if (d == 0x44 || d == 0x45) found |= 2;
    }
  }
  return found;
}

void SystemInfo::IdentifyIntelProcessor() {
  uint32_t family = cpu_.GetFamily(), model = cpu_.GetModel();
  std::string name = cpu_.GetName();
  if (family == 4) {
    switch (model) {
      case 0: case 1: name = "Intel486(TM) DX processor"; break;
      case 2: name = "Intel486(TM) SX processor"; break;
      case 3: name = "IntelDX2(TM) processor"; break;
      case 4: name = "Intel486(TM) processor"; break;
      case 5: name = "IntelSX2(TM) processor"; break;
      case 7: name = "Writeback Enhanced IntelDX2(TM) processor"; break;
      case 8: name = "IntelDX4(TM) processor"; break;
      default: name = "Intel 486 processor"; break;
    }
  } else if (family == 5) {
    name = "Intel Pentium(R) processor";
  } else if (family == 6) {
    switch (model) {
      case 1: name = "Intel Pentium(R) Pro processor"; break;
      case 3: name = "Intel Pentium(R) II processor, model 3"; break;
      case 5:
      case 7: {
        uint32_t found = ScanCacheDescriptor();
        if (found & 1) name = "Intel Celeron(TM) processor, model 5";
        else if (found & 2)
          name = model == 5 ? "Intel Pentium(R) II Xeon(TM) processor" : "Intel Pentium(R) III Xeon(TM) processor";
        else
          name = model == 5 ? "Intel Pentium(R) II processor, model 5" : "Intel Pentium(R) III processor";
        break;
      }
      case 6: name = "Intel Celeron(TM) processor, model 6"; break;
      case 8: name = "Intel Pentium(R) III Coppermine processor"; break;
      default:
        switch (cpu_.GetLeaf1Ebx() & 0xFF) {
          case 1: name = "Genuine Intel Celeron(TM) processor"; break;
          case 2: name = "Genuine Intel Pentium(R) III processor"; break;
          case 3: name = "Genuine Intel Pentium(R) III Xeon(TM) processor"; break;
          case 8: name = "Genuine Intel Pentium(R) 4 processor"; break;
          default: name = "Unknown Genuine Intel processor"; break;
        }
    }
  }
  if (cpu_.HasFeature(0x800000)) name += " with MMX";
  cpu_.SetName(name);
}

uint32_t SystemInfo::GetMaxExtendedLeaf() {
  uint32_t r[4];
  ReadCpuid(0x80000000u, r);
  return r[0];
}

void SystemInfo::ReadExtendedFeatures() {
  uint32_t r[4];
  ReadCpuid(0x80000001u, r);
  cpu_.SetExtendedFeatures(r[3]);
}

void SystemInfo::ReadBrandString() {
  uint32_t words[12];
  for (uint32_t i = 0; i < 3; ++i) ReadCpuid(0x80000002u + i, words + i * 4);
  std::string text = RegistersText(words, 12);
  size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  cpu_.SetName(text);
}

void SystemInfo::ReadExtendedLeaf5() { cpu_.SetCacheRegisters(ReadLeafRegisters(0x80000005u)); }

void SystemInfo::ReadExtendedLeaf6() { cpu_.SetExtendedCacheRegisters(ReadLeafRegisters(0x80000006u)); }

void SystemInfo::MeasureCpuMhz() {
  uint32_t vendor = cpu_.GetVendorCode(), family = cpu_.GetFamily();
  if (!((vendor == 1 && family > 4) || (vendor == 2 && family > 5))) return;
  // The process's priority is left alone: raising it needs privileges here.
  uint32_t previous = 0;
  for (int i = 0; i < 10; ++i) {
    uint32_t mhz = MeasureMhzOnce();
    if (mhz == previous) {
      // Only a run that settled before the tenth measurement counts.
      if (i < 9) mhzText_ = std::to_string(mhz) + " MHz";
      return;
    }
    previous = mhz;
  }
}

namespace {
// Milliseconds of the monotonic clock: the measurement needs real time, not
// the window layer's clock (which a test backend may hold still).
uint32_t MonotonicMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}
}  // namespace

uint32_t SystemInfo::MeasureMhzOnce() {
  if (g_measurement != nullptr) return g_measurement();
  uint32_t start = MonotonicMs();
  uint32_t t;
  do {
    t = MonotonicMs();
  } while (t - start < 2);
  uint32_t first = ReadTimeStampCounter();
  while (MonotonicMs() - t < 501) {
  }
  uint32_t second = ReadTimeStampCounter();
  return (second - first) / 500000u;
}

uint32_t SystemInfo::ReadTimeStampCounter() {
#if TILVARAN_X86
  return static_cast<uint32_t>(__rdtsc());
#else
  return 0;
#endif
}

// ---------------------------------------------------------------------------
// Free functions.

std::string GetOsVersionText() {
  struct utsname name;
  if (uname(&name) != 0) return "";
  return std::string(name.sysname) + " " + name.release + " " + name.machine + " (Build " +
         name.version + ")";
}

void SetDirectXVersionForTests(int32_t major, int32_t minor, char letter) {
  g_directX.major = major;
  g_directX.minor = minor;
  g_directX.letter = letter;
}

int32_t GetDirectXVersion(uint32_t* version, char* text, int32_t textSize) {
  if (version != nullptr) *version = 0;
  if (text != nullptr && textSize > 0) text[0] = '\0';
  char letter = g_directX.letter;
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  uint32_t letterValue = (letter >= 'a' && letter <= 'z') ? static_cast<uint32_t>(letter - 'a' + 1) : 0;
  if (version != nullptr)
    *version = static_cast<uint32_t>(g_directX.major) * 65536u +
               static_cast<uint32_t>(g_directX.minor) * 256u + letterValue;
  if (text != nullptr && textSize > 0) {
    if (letter == ' ')
      std::snprintf(text, static_cast<size_t>(textSize), "%d.%d", g_directX.major, g_directX.minor);
    else
      std::snprintf(text, static_cast<size_t>(textSize), "%d.%d%c", g_directX.major, g_directX.minor, letter);
  }
  return 0;
}

uint32_t GetDirectXVersionNumber() {
  uint32_t version = 0;
  GetDirectXVersion(&version, nullptr, 0);
  return version >> 8;
}

std::string GetDirectXVersionText() {
  char text[10];
  GetDirectXVersion(nullptr, text, sizeof text);
  return text;
}

uint64_t GetVideoMemory() {
  platform::IDirectDraw7* dd = nullptr;
  if (CreateDirectDraw7(&dd) < 0) return 0;
  platform::DDSCAPS2 caps;
  caps.dwCaps = platform::DDSCAPS_VIDEOMEMORY;
  platform::DWORD total = 0;
  if (dd->GetAvailableVidMem(&caps, &total, nullptr) < 0) total = 0;
  dd->Release();
  return total;
}

uint64_t GetPhysicalMemory() {
  struct sysinfo facts;
  if (sysinfo(&facts) != 0) return 0;
  return static_cast<uint64_t>(facts.totalram) * static_cast<uint64_t>(facts.mem_unit);
}

std::string GetDesktopPixelFormatText() {
  platform::IDirectDraw7* dd = nullptr;
  if (CreateDirectDraw7(&dd) < 0) return "R0G0B0";
  PixelFormat format;
  std::string text = GetDisplayPixelFormat(dd, format) < 0 ? "R0G0B0" : PixelFormatName(format);
  dd->Release();
  return text;
}

uint32_t GetCpuFeatureFlags() {
#if TILVARAN_X86
  uint32_t r[4];
  ProcessorCpuid(0, r);
  if (r[0] < 1) return 0;
  ProcessorCpuid(1, r);
  return r[3];
#else
  return 0;
#endif
}

void CollectSystemInfo(AppInfo& info) {
  SystemInfo system(true);
  info.processorName = system.GetCpuName();
  info.processorClockText = system.GetCpuMhzText();
  info.processorClock = system.GetCpuMhz();
  info.osText = GetOsVersionText();
  uint64_t video = GetVideoMemory();
  info.videoMemory = static_cast<uint32_t>(std::min<uint64_t>(video, 0xFFFFFFFFu));
  info.videoMemoryText = FormatByteSize(static_cast<int64_t>(video), 0);
  uint32_t version = 0;
  char text[10];
  GetDirectXVersion(&version, text, sizeof text);
  info.directXVersion = version >> 8;
  info.directXVersionText = text;
  uint64_t physical = GetPhysicalMemory();
  info.physicalMemory = static_cast<uint32_t>(std::min<uint64_t>(physical, 0xFFFFFFFFu));
  info.physicalMemoryText = FormatByteSize(static_cast<int64_t>(physical + 655360u), 0);
  info.desktopWidth = platform::GetSystemMetrics(platform::SM_CXSCREEN);
  info.desktopHeight = platform::GetSystemMetrics(platform::SM_CYSCREEN);
  info.desktopDepth = static_cast<uint32_t>(platform::GetScreenDepth());
  info.desktopPixelFormatText = GetDesktopPixelFormatText();
}
