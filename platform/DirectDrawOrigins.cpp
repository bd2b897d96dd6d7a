// The origins of a display surface's pixels (DirectDrawOrigins.h).
#include "platform/DirectDrawOrigins.h"

#include <algorithm>

namespace platform {
namespace ddraw_detail {

namespace {

// Stamps and versions are drawn from one count, so that no two rows or
// origins ever take the same number by chance.
uint64_t NextNumber() {
  static uint64_t last = 0;
  return ++last;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

PixelOrigins::PixelOrigins(LONG width, LONG height)
    : width_(width),
      height_(std::max<LONG>(height, 0)),
      spans_(static_cast<size_t>(height_) * kSpansPerRow),
      counts_(static_cast<size_t>(height_)),
      stamps_(static_cast<size_t>(height_)),
      unknown_(static_cast<size_t>(height_)) {
  ForgetAll();
}

void PixelOrigins::ForgetAll() {
  for (LONG y = 0; y < height_; ++y) {
    Row(y)[0] = Span{0, 0, 0, 0, static_cast<int16_t>(width_)};
    counts_[static_cast<size_t>(y)] = 1;
    Changed(y);
  }
}

void PixelOrigins::Changed(LONG y) {
  const size_t at = static_cast<size_t>(y);
  stamps_[at] = NextNumber();
  bool unknown = false;
  const Span* row = Row(y);
  for (int i = 0, n = counts_[at]; i < n; ++i) unknown |= row[i].content == 0;
  unknown_[at] = unknown ? 1 : 0;
  version_ = NextNumber();
}

bool PixelOrigins::Holds(const RECT& r, const Origin& o) const {
  if (!o.Known()) return false;
  for (const HeldCopy& h : held_) {
    if (h.version == version_ && h.origin == o && SameRect(h.rect, r)) return true;
  }
  return false;
}

void PixelOrigins::Held(const RECT& r, const Origin& o) {
  if (!o.Known()) return;
  for (HeldCopy& h : held_) {
    if (h.origin == o && SameRect(h.rect, r)) {
      h.version = version_;
      return;
    }
  }
  held_[nextHeld_] = HeldCopy{o, r, version_};
  nextHeld_ = (nextHeld_ + 1) % kHeldCopies;
}

void PixelOrigins::Forget(const RECT& r) {
  if (r.left >= r.right) return;
  for (LONG y = r.top; y < r.bottom; ++y) Set(y, r.left, r.right, Origin{});
}

void PixelOrigins::Set(LONG y, LONG left, LONG right, const Origin& o) {
  if (left == 0 && right == width_) {
    Row(y)[0] = Span{o.content, o.dx, o.dy, 0, static_cast<int16_t>(width_)};
    counts_[static_cast<size_t>(y)] = 1;
    Changed(y);
    return;
  }
  // The row is rebuilt in `out`: what lies left of [left, right), the new
  // span, what lies right of it. Neighbours of one origin become one span.
  Span out[kSpansPerRow];
  int n = 0;
  auto push = [&](const Span& s) {
    if (n > 0 && out[n - 1].right == s.left && out[n - 1].origin() == s.origin()) {
      out[n - 1].right = s.right;
    } else if (n == kSpansPerRow) {
      // Past the last span a row holds, the rest of the row is of unknown
      // origin.
      out[n - 1] = Span{0, 0, 0, out[n - 1].left, s.right};
    } else {
      out[n++] = s;
    }
  };
  const Span placedSpan{o.content, o.dx, o.dy, static_cast<int16_t>(left), static_cast<int16_t>(right)};
  const Span* row = Row(y);
  bool placed = false;
  for (int i = 0, count = counts_[static_cast<size_t>(y)]; i < count; ++i) {
    Span s = row[i];
    if (s.right <= left) {
      push(s);
      continue;
    }
    if (s.left < left) {
      Span part = s;
      part.right = static_cast<int16_t>(left);
      push(part);
    }
    if (!placed) {
      push(placedSpan);
      placed = true;
    }
    if (s.right > right) {
      if (s.left < right) s.left = static_cast<int16_t>(right);
      push(s);
    }
  }
  if (!placed) push(placedSpan);
  std::copy(out, out + n, Row(y));
  counts_[static_cast<size_t>(y)] = static_cast<uint8_t>(n);
  Changed(y);
}

void PixelOrigins::TakeDifferences(PixelOrigins& last, std::vector<PictureRowSpan>& out, LONG& firstRow,
                                   LONG& endRow) {
  firstRow = endRow = 0;
  if (taken_.last == &last && taken_.version == version_ && taken_.lastVersion == last.version_ &&
      !taken_.unknown) {
    out.assign(static_cast<size_t>(height_), PictureRowSpan{});
    return;
  }
  out.resize(static_cast<size_t>(height_));
  bool copied = false;
  bool unknownRows = false;
  firstRow = height_;
  for (LONG y = 0; y < height_; ++y) {
    const size_t at = static_cast<size_t>(y);
    unknownRows |= unknown_[at] != 0;
    if (stamps_[at] == last.stamps_[at] && unknown_[at] == 0) {
      out[at] = PictureRowSpan{};
      continue;
    }
    const Span* now = Row(y);
    Span* then = last.Row(y);
    const int nowCount = counts_[at];
    const int thenCount = last.counts_[at];
    LONG first = width_, end = 0;
    bool same = stamps_[at] == last.stamps_[at];
    if (!same && nowCount == thenCount) {
      same = true;
      for (int i = 0; same && i < nowCount; ++i)
        same = now[i].left == then[i].left && now[i].right == then[i].right && now[i].origin() == then[i].origin();
      if (same) stamps_[at] = last.stamps_[at];
    }
    if (same) {
      // The same spans: only those of unknown origin differ.
      for (int i = 0; i < nowCount; ++i) {
        if (now[i].content != 0) continue;
        first = std::min<LONG>(first, now[i].left);
        end = now[i].right;
      }
    } else {
      int i = 0, j = 0;
      LONG x = 0;
      while (x < width_ && i < nowCount && j < thenCount) {
        const LONG next = std::min(now[i].right, then[j].right);
        if (now[i].content == 0 || !(now[i].origin() == then[j].origin())) {
          first = std::min(first, x);
          end = next;
        }
        x = next;
        if (now[i].right == next) ++i;
        if (then[j].right == next) ++j;
      }
      std::copy(now, now + nowCount, then);
      last.counts_[at] = static_cast<uint8_t>(nowCount);
      last.stamps_[at] = stamps_[at];
      last.unknown_[at] = unknown_[at];
      copied = true;
    }
    if (first < end) {
      out[at] = PictureRowSpan{first, end};
      firstRow = std::min(firstRow, y);
      endRow = y + 1;
    } else {
      out[at] = PictureRowSpan{};
    }
  }
  if (firstRow >= endRow) firstRow = endRow = 0;
  if (copied) last.version_ = NextNumber();
  taken_ = Taken{&last, version_, last.version_, unknownRows};
}

}  // namespace ddraw_detail
}  // namespace platform
