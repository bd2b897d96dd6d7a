// The simulated display hardware behind platform/DirectDraw.h: the desktop's
// pixel format, the current display mode, video memory, the list of live
// surfaces (which a display loss marks lost), and the fault injection with
// which tests make any call fail with a chosen result.
//
// The desktop format is XRGB8888 unless TILVARAN_DEPTH=16 (RGB565) or
// TILVARAN_DEPTH=15 (RGB555) is set; tests choose it with SetDesktopFormat.
// A full-screen display mode of 16 bits uses RGB565 (or the format chosen with
// SetFullscreen16Format). Changing the mode loses every surface, as display
// hardware does.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/DirectDraw.h"
#include "platform/PictureView.h"

namespace platform {
namespace ddraw {

// The calls that can be made to fail.
enum class Call {
  DirectDrawCreate,
  QueryInterface,
  CreateSurface,
  CreateClipper,
  GetDisplayMode,
  SetCooperativeLevel,
  SetDisplayMode,
  TestCooperativeLevel,
  GetAvailableVidMem,
  Lock,
  Unlock,
  Blt,
  BltFast,
  Flip,
  GetSurfaceDesc,
  SetColorKey,
  IsLost,
  Restore,
  GetAttachedSurface,
  SetClipper,
  SetHWnd,
  GetDC,
  Count
};

// Makes the next `count` calls of `call` return `result` (count < 0: every
// call until ClearFaults). For CreateSurface, a non-zero capsMask limits the
// rule to requests whose caps contain all of those bits (for example
// DDSCAPS_VIDEOMEMORY: only video-memory requests fail). Rules are checked in
// the order they were added; the first that applies is used up.
void InjectFault(Call call, HRESULT result, int count = 1, DWORD capsMask = 0);
void ClearFaults();
// How often each call was made since the last ResetDevice.
int CallCount(Call call);

// Marks every live primary and video-memory surface lost (what a mode change
// or another program taking the display does); system memory keeps its
// surfaces, as on display hardware.
void LoseSurfaces();

// The desktop's format (what the display mode returns outside full screen).
enum class Format { Xrgb8888, Rgb565, Rgb555, Bgr888_24, Palette8 };
void SetDesktopFormat(Format format);
Format GetDesktopFormat();
// The 16-bit format that full-screen modes use.
void SetFullscreen16Format(Format format);
DDPIXELFORMAT DescribeFormat(Format format);

// Extra bytes at the end of every row of newly created surfaces (tests use it
// to make every pitch larger than the row).
void SetPitchPadding(int bytes);
// Total video memory in bytes; video-memory surfaces beyond it fail with
// DDERR_OUTOFVIDEOMEMORY.
void SetVideoMemory(uint64_t bytes);
// Largest surface side; larger requests fail with DDERR_TOOBIGWIDTH/HEIGHT.
void SetMaxSurfaceSide(int pixels);

// Where the primary surface's picture goes: the window it is bound to and
// the picture (in the surface's own format where a window can show that).
// Returns false when the window cannot show it (the blit then fails with
// DDERR_SURFACELOST).
using PresentSink = std::function<bool(HWND, const PictureView&)>;
void SetPresentSink(PresentSink sink);
// The display mode changes ask the window system to follow (full screen).
using ModeSink = std::function<void(int width, int height, int depth, bool set)>;
void SetModeSink(ModeSink sink);
// How many pictures the primary surfaces presented.
int PresentCount();
// How many whole copies a present deferred were made since the last reset
// (a primary taking the pixels it showed from a surface that was then read,
// written in part or released).
int DeferredCopyCount();
// How many pixels blits copied since the last reset (a copy onto pixels that
// hold what it copies already copies none of them).
int64_t CopiedPixelCount();
// How many run-length forms of keyed sources were made since the last reset,
// and whether a surface holds one now (a keyed source blitted twice with the
// same pixels and key has one until its pixels change, unless it is dithered
// art, for which the pixel-by-pixel copy is kept).
int KeyRunsMadeCount();
bool HasKeyRuns(IDirectDrawSurface7* surface);
// Keyed copies of 16- and 32-bit pixels between two surfaces go 64 bytes at
// a time where the processor has the instructions for it (AVX-512: each
// pixel compared with the key, the others stored under a mask), and need no
// run-length form; those of 32-bit pixels 32 bytes at a time where it has
// AVX2 (the others blended over the destination's), unless the source keeps
// runs of at least 32 pixels on average with their gaps. SetWidestKeyedLane
// keeps them to lanes of at most that many bytes (below 32: the runs and the
// 16-byte compares); KeyedLaneInUse gives the lanes' bytes that copies of
// pixels of that many bytes take, 0 for none. ResetDevice sets 64 back.
void SetWidestKeyedLane(int bytes);
int KeyedLaneInUse(int pixelBytes);

// Back to the start state: desktop format from the environment, no faults,
// no padding, counts cleared, sinks kept. Live surfaces stay valid.
void ResetDevice();

}  // namespace ddraw
}  // namespace platform
