// Fuzzes the page scan of Ogg streams: a scan either refuses the stream or
// finds one to the bound of links and comments, each link beginning at least
// one stream, with the decoder's share estimated from its headers and an end
// within the stream.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/OggSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (rw == nullptr) return 0;
  platform::OggLinks links;
  const bool ok = platform::ScanOggPages(rw, 0, static_cast<Sint64>(size), &links);
  SDL_RWclose(rw);
  if (links.streams > platform::kMaxOggStreams + 1 || links.links > platform::kMaxOggLinks + 1) {
    std::abort();
  }
  if (ok) {
    // Each link's state, its blocks' buffers (at most 8192 samples for each
    // of 8 channels and once more) and its codebooks' tables.
    const uint64_t least = static_cast<uint64_t>(links.links) * (64 << 10);
    const uint64_t blocks =
        static_cast<uint64_t>(links.links) * (24 * 9 * 8192 + platform::kMaxOggCodebookBytes);
    if (links.links < 1 || links.links > platform::kMaxOggLinks || links.streams < links.links ||
        links.streams > platform::kMaxOggStreams || links.decoderBytes < least ||
        links.decoderBytes > least + blocks + 32 * static_cast<uint64_t>(size) ||
        links.end > static_cast<Sint64>(size) || links.comments > platform::kMaxOggComments) {
      std::abort();
    }
  }
  return 0;
}
