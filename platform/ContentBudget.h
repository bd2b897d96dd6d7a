// ContentBudget: one budget for everything the game decodes from its content
// and keeps in memory: pictures (the decoded picture while it is converted,
// every display surface, source copy, label buffer and scratch image made
// through the display layer), masks and sound samples. Bitmap fonts are
// built on pictures and count as theirs. Each file also has its own cap
// (pixels per picture, bytes per sample); the budget bounds them together,
// far above what the shipped content needs, so that content naming one huge
// picture or sample many times is refused instead of filling the machine.
//
// A load that would pass the limit takes nothing and fails; its caller
// reports it in the terms of its own failure (the picture or sound is
// refused, or surface creation answers out of memory) with RefusalText.
// Sounds, which the game can do without, take only from the spare part of
// the budget: its last quarter stays for the surfaces, pictures and pages
// the game needs to run, so sound effects that are each within their cap
// cannot crowd them out together.
// Main thread and audio thread alike: the counters are atomic.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class ContentBudget {
 public:
  static constexpr uint64_t kDefaultLimit = uint64_t(512) << 20;

  // Takes bytes from the budget: false, taking nothing, when that would pass
  // the limit.
  static bool Take(uint64_t bytes);
  // The same, but false while the bytes in use would pass the limit less
  // the reserve: for sounds.
  static bool TakeSpare(uint64_t bytes);
  // What TakeSpare leaves for the game's own needs: a quarter of the limit.
  static uint64_t Reserve();
  static void Give(uint64_t bytes);
  static uint64_t InUse();
  // The most in use at once since the start or the last ResetPeak.
  static uint64_t Peak();
  static void ResetPeak();
  static uint64_t Limit();
  // Tests set a smaller limit; 0 restores the default.
  static void SetLimit(uint64_t bytes);
  // Whether the last Take failed (cleared by the next one that succeeds).
  static bool LastTakeFailed();
  // One line saying that what, of bytes, is past the budget: "<what>
  // (128.0 MiB) does not fit in the 512.0 MiB that the game's content may
  // take (400.0 MiB in use)\n".
  static std::string RefusalText(const std::string& what, uint64_t bytes);
};

// A share of the budget held for the life of one object; moved, not copied.
class ContentCharge {
 public:
  ContentCharge() = default;
  ~ContentCharge() { Release(); }
  ContentCharge(ContentCharge&& other) noexcept : bytes_(other.bytes_) { other.bytes_ = 0; }
  ContentCharge& operator=(ContentCharge&& other) noexcept;
  ContentCharge(const ContentCharge&) = delete;
  ContentCharge& operator=(const ContentCharge&) = delete;

  // Holds exactly bytes from now on: false, holding what it held, when the
  // growth does not fit.
  bool Hold(uint64_t bytes);
  // The same, growing only from the spare part of the budget (TakeSpare).
  bool HoldSpare(uint64_t bytes);
  void Release() { Hold(0); }
  uint64_t Bytes() const { return bytes_; }

 private:
  bool Hold(uint64_t bytes, bool spare);
  uint64_t bytes_ = 0;
};

}  // namespace platform
