// ContentBudget: the counters of the one budget for decoded content.
#include "platform/ContentBudget.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

std::atomic<uint64_t> inUse{0};
std::atomic<uint64_t> peak{0};
std::atomic<uint64_t> limit{ContentBudget::kDefaultLimit};
std::atomic<bool> lastFailed{false};

std::string MiB(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
  return text;
}

// Takes bytes while what is in use stays within cap.
bool TakeWithin(uint64_t bytes, uint64_t cap) {
  uint64_t now = inUse.load();
  do {
    if (bytes > cap || now > cap - bytes) {
      lastFailed = true;
      return false;
    }
  } while (!inUse.compare_exchange_weak(now, now + bytes));
  uint64_t high = peak.load();
  while (now + bytes > high && !peak.compare_exchange_weak(high, now + bytes)) {
  }
  lastFailed = false;
  return true;
}

}  // namespace

bool ContentBudget::Take(uint64_t bytes) { return TakeWithin(bytes, Limit()); }

bool ContentBudget::TakeSpare(uint64_t bytes) { return TakeWithin(bytes, Limit() - Reserve()); }

uint64_t ContentBudget::Reserve() { return Limit() / 4; }

void ContentBudget::Give(uint64_t bytes) { inUse -= bytes; }

uint64_t ContentBudget::InUse() { return inUse.load(); }

uint64_t ContentBudget::Peak() { return peak.load(); }

void ContentBudget::ResetPeak() { peak = inUse.load(); }

uint64_t ContentBudget::Limit() { return limit.load(); }

void ContentBudget::SetLimit(uint64_t bytes) { limit = bytes == 0 ? kDefaultLimit : bytes; }

bool ContentBudget::LastTakeFailed() { return lastFailed.load(); }

std::string ContentBudget::RefusalText(const std::string& what, uint64_t bytes) {
  return what + " (" + MiB(bytes) + ") does not fit in the " + MiB(Limit()) +
         " that the game's content may take (" + MiB(InUse()) + " in use)\n";
}

ContentCharge& ContentCharge::operator=(ContentCharge&& other) noexcept {
  if (this != &other) {
    Release();
    bytes_ = other.bytes_;
    other.bytes_ = 0;
  }
  return *this;
}

bool ContentCharge::Hold(uint64_t bytes) { return Hold(bytes, false); }

bool ContentCharge::HoldSpare(uint64_t bytes) { return Hold(bytes, true); }

bool ContentCharge::Hold(uint64_t bytes, bool spare) {
  if (bytes > bytes_) {
    const uint64_t more = bytes - bytes_;
    if (!(spare ? ContentBudget::TakeSpare(more) : ContentBudget::Take(more))) return false;
  } else if (bytes < bytes_) {
    ContentBudget::Give(bytes_ - bytes);
  }
  bytes_ = bytes;
  return true;
}

}  // namespace platform
