// Where the pixels of a display surface's memory came from, row by row, so
// that a frame drawn again as it was writes and presents only what changed.
// Private to platform/: include it from no other folder.
//
// Each row is cut into spans. A span's origin is either one content of a
// source surface at a fixed offset (pixel (x, y) is that content's pixel
// (x + dx, y + dy)) or unknown (drawn through a lock, a device context, a
// fill, or a keyed, scaled or overlapping blit). Two pixels of one known
// origin are equal, in this memory or in another: a copy onto pixels that
// already have its origin need not be made, and two pictures differ only
// where the origins of their pixels differ or are unknown.
//
// A content is named by the number the source took when it was last
// written (State().contents, never given twice), so a source written since
// has another origin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/PictureView.h"
#include "platform/WinTypes.h"

namespace platform {
namespace ddraw_detail {

struct Origin {
  uint64_t content = 0;  // 0: unknown
  int16_t dx = 0;
  int16_t dy = 0;
  bool Known() const { return content != 0; }
  bool operator==(const Origin& o) const { return content == o.content && dx == o.dx && dy == o.dy; }
};

// Positions and offsets are kept in 16 bits (no origins are kept for a
// larger surface). Each row holds at most kSpansPerRow spans; past that its
// rightmost ones become one span of unknown origin. Nothing is allocated
// after construction.
//
// So that a frame drawn again as the last one costs little more than its
// calls, two things are kept beside the spans: each row's stamp, a number
// that rows of the same spans may share (a row takes a new one whenever its
// spans change, and a copy of a row keeps it), so that rows of one stamp
// need not be compared; and the last copies made onto these origins with
// the version of the origins after each (a new version with every change of
// a span), so that a copy made again onto origins unchanged since needs no
// look at its rows.
class PixelOrigins {
 public:
  static constexpr int kSpansPerRow = 16;
  static constexpr int kHeldCopies = 16;

  PixelOrigins(LONG width, LONG height);

  LONG Width() const { return width_; }
  LONG Height() const { return height_; }

  // The pixels of r (inside the surface) are of unknown origin.
  void Forget(const RECT& r);
  void ForgetAll();

  // A copy of origin `o` onto [left, right) of row y: calls write(a, b) for
  // each run [a, b) of pixels whose origin is not `o` already (those the
  // copy must write), then records `o` for the whole of [left, right).
  // Returns whether any run was written.
  // Whether every pixel of r holds `o`, known from a copy of `o` onto r
  // made (Held) since the last change of these origins.
  bool Holds(const RECT& r, const Origin& o) const;
  // A copy of `o` onto r was just made: r holds `o`.
  void Held(const RECT& r, const Origin& o);

  template <class Write>
  bool Copy(LONG y, LONG left, LONG right, const Origin& o, Write write) {
    bool wrote = false;
    LONG runStart = -1;
    const Span* row = Row(y);
    for (int i = 0, n = counts_[static_cast<size_t>(y)]; i < n; ++i) {
      const Span& s = row[i];
      if (s.right <= left) continue;
      if (s.left >= right) break;
      if (o.Known() && s.origin() == o) {
        if (runStart >= 0) {
          write(runStart, LONG{s.left});
          wrote = true;
          runStart = -1;
        }
      } else if (runStart < 0) {
        runStart = s.left < left ? left : s.left;
      }
    }
    if (runStart >= 0) {
      write(runStart, right);
      wrote = true;
    }
    // Neighbours of one origin are one span: pixels that all hold `o` lie in
    // one span already.
    if (wrote) Set(y, left, right, o);
    return wrote;
  }

  // Writes into `out`, for each row, the span [first, end) of the pixels
  // whose origin differs from that of the same pixel in `last` (of the same
  // size) or is unknown in either, first == end where the row is the same;
  // then makes `last` a copy of these origins. A row found to have the same
  // spans as in `last` takes the stamp it has there. Every span of `out`
  // that is not empty lies in rows `first` to `end` (exclusive).
  void TakeDifferences(PixelOrigins& last, std::vector<PictureRowSpan>& out, LONG& first, LONG& end);

 private:
  // Pixels [left, right) hold the content's pixels (x + dx, y + dy).
  struct Span {
    uint64_t content;
    int16_t dx;
    int16_t dy;
    int16_t left;
    int16_t right;
    Origin origin() const { return Origin{content, dx, dy}; }
  };
  Span* Row(LONG y) { return &spans_[static_cast<size_t>(y) * kSpansPerRow]; }
  const Span* Row(LONG y) const { return &spans_[static_cast<size_t>(y) * kSpansPerRow]; }
  void Set(LONG y, LONG left, LONG right, const Origin& o);
  // The row's spans were set: a new stamp, whether one is of unknown origin.
  void Changed(LONG y);

  struct HeldCopy {
    Origin origin;
    RECT rect;
    uint64_t version = 0;  // 0: none
  };

  LONG width_;
  LONG height_;
  std::vector<Span> spans_;      // kSpansPerRow a row, left to right, covering it
  std::vector<uint8_t> counts_;  // spans in use a row
  std::vector<uint64_t> stamps_; // a row's stamp
  std::vector<uint8_t> unknown_; // whether a row has a span of unknown origin
  uint64_t version_ = 0;
  // The last TakeDifferences: after it these origins and that `last` had the
  // same spans in every row, and while neither has changed since (their
  // versions) the next finds nothing to differ but spans of unknown origin.
  struct Taken {
    const PixelOrigins* last = nullptr;
    uint64_t version = 0;
    uint64_t lastVersion = 0;
    bool unknown = true;  // a row had a span of unknown origin
  } taken_;
  HeldCopy held_[kHeldCopies];
  int nextHeld_ = 0;
};

}  // namespace ddraw_detail
}  // namespace platform
