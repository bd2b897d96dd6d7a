// System information: CPUID identification from a table of leaves, the clock
// measurement with replaced readings, and the facts CollectSystemInfo fills.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "engine/base/SystemInfo.h"
#include "platform/Backend.h"
#include "platform/DirectDrawDevice.h"
#include "platform/Window.h"

namespace {

std::map<uint32_t, std::vector<uint32_t>> g_leaves;

void TableCpuid(uint32_t leaf, uint32_t r[4]) {
  auto it = g_leaves.find(leaf);
  for (int i = 0; i < 4; ++i) r[i] = it == g_leaves.end() ? 0 : it->second[static_cast<size_t>(i)];
}

void Text(const char* text, uint32_t* out, int words) {
  char buffer[48] = {};
  std::memcpy(buffer, text, std::min(std::strlen(text), sizeof buffer));
  std::memcpy(out, buffer, static_cast<size_t>(words) * 4);
}

void SetVendor(const char* vendor, uint32_t highest) {
  uint32_t w[3];
  Text(vendor, w, 3);
  g_leaves[0] = {highest, w[0], w[2], w[1]};  // EBX, EDX, ECX hold the text
}

struct CpuidScope {
  CpuidScope() { SetCpuidSource(TableCpuid); }
  ~CpuidScope() {
    SetCpuidSource(nullptr);
    g_leaves.clear();
  }
};

// A SystemInfo whose measurements come from a list.
class ScriptedSystemInfo : public SystemInfo {
 public:
  explicit ScriptedSystemInfo(std::vector<uint32_t> readings)
      : SystemInfo(false), readings_(std::move(readings)) {}
  uint32_t MeasureMhzOnce() override {
    ++measured;
    return readings_[static_cast<size_t>(measured - 1) % readings_.size()];
  }
  int measured = 0;

 private:
  std::vector<uint32_t> readings_;
};

}  // namespace

TEST(SystemInfo, ReadsLeavesAndTheBrandString) {
  CpuidScope scope;
  SetVendor("GenuineIntel", 5);
  g_leaves[1] = {0x00000665u, 0, 0, 0x00800000u};  // family 6, model 6, MMX
  g_leaves[2] = {0x00000001u, 0, 0, 0};
  g_leaves[0x80000000u] = {0x80000008u, 0, 0, 0};
  uint32_t brand[12];
  Text("  Tilvaran Test CPU @ 3.00GHz", brand, 12);
  for (uint32_t i = 0; i < 3; ++i)
    g_leaves[0x80000002u + i] = {brand[i * 4], brand[i * 4 + 1], brand[i * 4 + 2], brand[i * 4 + 3]};
  g_leaves[0x80000001u] = {0, 0, 0, 0x20000000u};
  SystemInfo info(false);
  CpuInfo cpu = info.GetCpuInfo();
  EXPECT_EQ(cpu.GetVendorCode(), 1u);
  EXPECT_EQ(info.GetFamily(), 6u);
  EXPECT_EQ(info.GetModel(), 6u);
  EXPECT_EQ(info.GetStepping(), 5u);
  EXPECT_EQ(cpu.GetCacheRegisters().GetEax(), 0u);  // leaf 2 was replaced by 0x80000005
  EXPECT_TRUE(cpu.HasFeature(0x800000));
  EXPECT_TRUE(cpu.HasExtendedFeature(0x20000000u));
  EXPECT_EQ(info.GetCpuName(), "  Tilvaran Test CPU @ 3.00GHz");  // leading blanks kept

  g_leaves.clear();
  SetVendor("AuthenticAMD", 1);
  g_leaves[1] = {0x00000F48u, 0, 0, 0};
  SystemInfo amd(false);
  EXPECT_EQ(amd.GetCpuInfo().GetVendorCode(), 2u);
  EXPECT_EQ(amd.GetCpuName(), "");

  g_leaves.clear();
  SetVendor("GenuineIntel", 2);
  g_leaves[1] = {0x00000675u, 0, 0, 0x00800000u};  // family 6 model 7
  g_leaves[2] = {0x03020101u, 0, 0, 0x00440000u};
  SystemInfo xeon(false);
  EXPECT_EQ(xeon.GetCpuName(), "Intel Pentium(R) III Xeon(TM) processor with MMX");
}

TEST(SystemInfo, ClockMeasurement) {
  CpuidScope scope;
  SetVendor("GenuineIntel", 1);
  g_leaves[1] = {0x00000600u, 0, 0, 0};
  ScriptedSystemInfo steady({1000, 1001, 1001});
  steady.MeasureCpuMhz();
  EXPECT_EQ(steady.measured, 3);
  EXPECT_EQ(steady.GetCpuMhzText(), "1001 MHz");
  EXPECT_EQ(steady.GetCpuMhz(), 1001u);
  ScriptedSystemInfo wandering({1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010});
  wandering.MeasureCpuMhz();
  EXPECT_EQ(wandering.measured, 10);
  EXPECT_EQ(wandering.GetCpuMhzText(), "0");
  // Settling only at the tenth measurement is still ten measurements.
  ScriptedSystemInfo late({1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1008});
  late.MeasureCpuMhz();
  EXPECT_EQ(late.measured, 10);
  EXPECT_EQ(late.GetCpuMhzText(), "0");
  ScriptedSystemInfo ninth({1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1007});
  ninth.MeasureCpuMhz();
  EXPECT_EQ(ninth.measured, 9);
  EXPECT_EQ(ninth.GetCpuMhzText(), "1007 MHz");
  // The measurement can be replaced for every SystemInfo.
  SetMhzMeasurement([]() -> uint32_t { return 2400; });
  SystemInfo replaced(true);
  EXPECT_EQ(replaced.GetCpuMhzText(), "2400 MHz");
  SetMhzMeasurement(nullptr);
  // An old processor is not measured.
  g_leaves[1] = {0x00000400u, 0, 0, 0};
  ScriptedSystemInfo old({100});
  old.MeasureCpuMhz();
  EXPECT_EQ(old.measured, 0);
}

TEST(SystemInfo, DirectXVersion) {
  EXPECT_GE(GetDirectXVersionNumber(), 0x0700u);
  SetDirectXVersionForTests(9, 0, 'c');
  uint32_t version = 0;
  char text[10];
  EXPECT_EQ(GetDirectXVersion(&version, text, sizeof text), 0);
  EXPECT_EQ(version, 0x00090003u);
  EXPECT_STREQ(text, "9.0c");
  EXPECT_EQ(GetDirectXVersionNumber(), 0x0900u);
  SetDirectXVersionForTests(5, 0, ' ');
  EXPECT_EQ(GetDirectXVersionText(), "5.0");
  EXPECT_EQ(GetDirectXVersionNumber(), 0x0500u);
  SetDirectXVersionForTests(7, 0, ' ');
}

// The real facts through SDL's dummy video driver: its desktop is XRGB8888,
// which is 32 bits per pixel (not SDL's 24 "bits" of that format).
TEST(SystemInfo, CollectsTheMachineFacts) {
  platform::InstallBackend(nullptr);
  AppInfo info;
  CpuidScope scope;  // no processor is measured: vendor "Unknown"
  CollectSystemInfo(info);
  EXPECT_EQ(info.desktopDepth, 32u);
  EXPECT_GT(info.desktopWidth, 0);
  EXPECT_EQ(info.desktopPixelFormatText, "R8G8B8");
  EXPECT_EQ(info.processorClockText, "0");
  EXPECT_NE(info.osText.find("Linux"), std::string::npos);
  EXPECT_GT(info.physicalMemory, 0u);
  EXPECT_NE(info.physicalMemoryText.find("B"), std::string::npos);
  EXPECT_EQ(info.directXVersionText, "7.0");
  EXPECT_EQ(info.directXVersion, 0x0700u);
  EXPECT_EQ(info.videoMemoryText, "64 MB");
  platform::ddraw::InjectFault(platform::ddraw::Call::DirectDrawCreate, platform::DDERR_NODIRECTDRAWHW, 1);
  EXPECT_EQ(GetDesktopPixelFormatText(), "R0G0B0");
  platform::ddraw::ClearFaults();
  platform::ResetWindowSystem();
}
