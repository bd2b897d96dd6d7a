// The runs of a mask's bytes that the vector mask blits keep for a mask
// they draw again and again (the game's art: whole runs of 255 and of 0 with
// a few soft bytes between them). For a group size (2: the pairs of 32-bit
// pixels, 4: the groups of four 16-bit pixels) and a phase (the column mod
// the group size where a blit's groups start), each row of the mask is cut
// into groups from that phase on, and the groups' runs are kept: groups all
// 255 are copied, groups neither all 0 nor all 255 blended, groups all 0
// left out. A blit whose first column has that phase draws its groups from
// the runs; the pixels after its last whole group each go by themselves.
//
// A form is made at the second blit of one content number of the mask (one
// rewritten before each blit does not pay for it) and serves while that
// number stays (Mask::ContentNumber). A mask whose bytes change every few
// pixels (noise, dithering), whose runs would cost more than they save and
// take memory, keeps none: its form is made empty.
#pragma once

#include <cstdint>
#include <vector>

class Mask;

struct MaskRuns {
  struct Run {
    uint16_t start;   // the mask column of the run's first pixel
    uint16_t length;  // a whole number of groups
    bool copy;        // copied; else blended
  };
  struct Form {
    uint64_t content = 0;  // the mask's content number it was made for; 0: none
    uint64_t asked = 0;    // the content number the last blit with this form read
    std::vector<uint32_t> rowStart;  // per row, the index of its first run; one more at the end
    std::vector<Run> runs;
    // Per row, how many rows from it on are one copied run of the whole row
    // (phase 0 only); one more at the end.
    std::vector<uint32_t> copiedRows;
    // Groups of four at phase 0 only: per row, where its factors begin in
    // `factors`, or kNoFactors. A short row of several runs keeps, beside its
    // runs, a factor for each pixel as its runs have it (256 copied, 0 left
    // out, the mask byte blended), which a blit of whole RGB565 rows blends
    // in full steps with no run to pick: E by 256 gives the source and by 0
    // the destination.
    std::vector<uint32_t> factorStart;
    std::vector<uint16_t> factors;
  };
  static constexpr uint32_t kNoFactors = UINT32_MAX;
  // Forms by group size and phase: pairs at 0 and 1, groups of four at 2 to 5.
  Form forms[6];
};

// The form for blits whose groups of `group` pixels start at columns of
// `phase` (mod group), made when this content of the mask is blitted the
// second time; null while there is none and for an empty one.
const MaskRuns::Form* MaskRunsFor(const Mask& mask, int group, int phase);
