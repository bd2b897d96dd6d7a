// System information: the machine facts of the system summary (processor
// name and clock, operating system, DirectX version, memory, desktop) and the
// processor identification behind them. On Linux the processor is read with
// CPUID and the time-stamp counter, the operating system with uname, memory
// with sysinfo (in 64 bits), the desktop from the window layer and the
// display layer; the DirectX version is that of our own display layer.
//
// Nothing here throws or reports: a fact that cannot be read keeps its empty
// or zero value ("0" for the clock text, "R0G0B0" for the desktop format).
#pragma once

#include <cstdint>
#include <string>

#include "engine/app/AppInfo.h"

// The four result registers of one CPUID leaf.
class CpuidRegisters {
 public:
  virtual ~CpuidRegisters() = default;
  virtual uint32_t GetEax() const { return eax_; }
  virtual void SetEax(uint32_t v) { eax_ = v; }
  virtual uint32_t GetEbx() const { return ebx_; }
  virtual void SetEbx(uint32_t v) { ebx_ = v; }
  virtual uint32_t GetEcx() const { return ecx_; }
  virtual void SetEcx(uint32_t v) { ecx_ = v; }
  virtual uint32_t GetEdx() const { return edx_; }
  virtual void SetEdx(uint32_t v) { edx_ = v; }
  virtual void Assign(const CpuidRegisters& other) { *this = other; }

 private:
  uint32_t eax_ = 0, ebx_ = 0, ecx_ = 0, edx_ = 0;
};

// What CPUID told about the processor.
class CpuInfo {
 public:
  virtual ~CpuInfo() = default;
  virtual void SetCpuidSupported(bool v) { cpuidSupported_ = v; }
  virtual bool GetCpuidSupported() const { return cpuidSupported_; }
  virtual uint32_t GetSignature() const { return standard_.GetEax(); }
  virtual uint32_t GetFamily() const { return (GetSignature() >> 8) & 0xF; }
  virtual uint32_t GetModel() const { return (GetSignature() >> 4) & 0xF; }
  virtual uint32_t GetStepping() const { return GetSignature() & 0xF; }
  virtual const std::string& GetName() const { return name_; }
  virtual const std::string& GetVendorText() const { return vendor_; }
  virtual uint32_t GetVendorCode() const { return vendorCode_; }
  // True when every bit of mask is set in leaf 1's EDX (or the extended flags).
  virtual bool HasFeature(uint32_t mask) const { return (standard_.GetEdx() & mask) == mask; }
  virtual bool HasExtendedFeature(uint32_t mask) const { return (extendedFeatures_ & mask) == mask; }
  virtual uint32_t GetFeatureEdx() const { return standard_.GetEdx(); }
  virtual uint32_t GetExtendedFeatures() const { return extendedFeatures_; }
  virtual uint32_t GetLeaf1Ebx() const { return standard_.GetEbx(); }
  virtual uint32_t GetLeaf1Ecx() const { return standard_.GetEcx(); }
  virtual const CpuidRegisters& GetCacheRegisters() const { return cache_; }
  virtual const CpuidRegisters& GetExtendedCacheRegisters() const { return extendedCache_; }
  virtual void SetSignature(uint32_t v) { standard_.SetEax(v); }
  virtual void SetName(const std::string& name) { name_ = name; }
  // Stores the text and sets the vendor code (1 Intel, 2 AMD, 3 Cyrix,
  // 4 Centaur, 0 anything else).
  virtual void SetVendor(const std::string& vendor);
  virtual void SetFeatureEdx(uint32_t v) { standard_.SetEdx(v); }
  virtual void SetExtendedFeatures(uint32_t v) { extendedFeatures_ = v; }
  virtual void SetLeaf1Ebx(uint32_t v) { standard_.SetEbx(v); }
  virtual void SetLeaf1Ecx(uint32_t v) { standard_.SetEcx(v); }
  virtual void SetCacheRegisters(const CpuidRegisters& r) { cache_.Assign(r); }
  virtual void SetExtendedCacheRegisters(const CpuidRegisters& r) { extendedCache_.Assign(r); }
  virtual void CopyFrom(const CpuInfo& other) { *this = other; }

 private:
  bool cpuidSupported_ = false;
  uint32_t extendedFeatures_ = 0;
  std::string vendor_ = "Unknown";
  std::string name_;
  uint32_t vendorCode_ = 0;
  CpuidRegisters standard_;
  CpuidRegisters cache_;
  CpuidRegisters extendedCache_;
};

class SystemInfo {
 public:
  // Detects the processor; measures its clock when measure is set.
  explicit SystemInfo(bool measure);
  virtual ~SystemInfo() = default;

  virtual void Detect();
  // Up to ten measurements, stopping at the first that equals the one before;
  // the clock text becomes "<MHz> MHz" then, else stays "0". Only for Intel
  // above family 4 and AMD above family 5.
  virtual void MeasureCpuMhz();
  virtual const std::string& GetCpuName() const { return cpu_.GetName(); }
  virtual uint32_t GetCpuMhz() const;
  virtual const std::string& GetCpuMhzText() const { return mhzText_; }
  virtual uint32_t GetProcessorCount() const;
  virtual const std::string& GetProcessorCountText() const { return processorCountText_; }
  virtual uint32_t GetFamily() const { return cpu_.GetFamily(); }
  virtual uint32_t GetModel() const { return cpu_.GetModel(); }
  virtual uint32_t GetStepping() const { return cpu_.GetStepping(); }
  virtual CpuInfo GetCpuInfo() const { return cpu_; }
  virtual void Assign(const SystemInfo& other);
  virtual bool HasCpuid();
  virtual void DetectCpu();
  virtual uint32_t ReadVendor();  // returns the highest standard leaf
  virtual void ReadStandardLeaf();
  virtual void ReadCacheDescriptors();
  virtual void IdentifyIntelProcessor();
  // Bit 1: a descriptor says no second-level cache; bit 2: a large one.
  virtual uint32_t ScanCacheDescriptor();
  virtual uint32_t GetMaxExtendedLeaf();
  virtual void ReadExtendedFeatures();
  virtual void ReadBrandString();
  virtual void ReadExtendedLeaf5();
  virtual void ReadExtendedLeaf6();
  // One measurement: counter ticks over 500 ms of the millisecond clock, in MHz.
  virtual uint32_t MeasureMhzOnce();
  virtual uint32_t ReadTimeStampCounter();

 protected:
  CpuInfo cpu_;
  std::string mhzText_ = "0";
  std::string processorCountText_ = "0";
};

// Where CPUID is read: the processor, unless a test installs its own table.
using CpuidSource = void (*)(uint32_t leaf, uint32_t registers[4]);
void SetCpuidSource(CpuidSource source);
void ReadCpuid(uint32_t leaf, uint32_t registers[4]);

// Replaces the clock measurement (which busy-waits half a second each time)
// for every SystemInfo, CollectSystemInfo's included; null restores it.
using MhzMeasurement = uint32_t (*)();
void SetMhzMeasurement(MhzMeasurement measurement);

// Fills the record's machine facts.
void CollectSystemInfo(AppInfo& info);
std::string GetOsVersionText();
// S_OK (0) with major * 65536 + minor * 256 + letter and "%d.%d[%c]"; the
// display layer is DirectX 7.0 compatible. Tests may pretend another version.
int32_t GetDirectXVersion(uint32_t* version, char* text, int32_t textSize);
uint32_t GetDirectXVersionNumber();  // major * 256 + minor
std::string GetDirectXVersionText();
void SetDirectXVersionForTests(int32_t major, int32_t minor, char letter);
uint64_t GetVideoMemory();
uint64_t GetPhysicalMemory();
std::string GetDesktopPixelFormatText();
// Leaf 1's EDX; bit 23 says whether the vector blitters may run.
uint32_t GetCpuFeatureFlags();
