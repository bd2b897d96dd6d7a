// OggSound: Ogg Vorbis sounds for the sound layer (Sound.cpp). Before
// libvorbisfile opens a stream, a scan of its pages counts its links and
// estimates what the decoder will hold for them: the decoder reads every
// link's headers when it opens a stream (once per link, in a recursion as
// deep as the links are many) and keeps each link's decoded headers until
// it closes, so a stream of thousands of tiny links costs with their count,
// not with its size, and a header of a few bytes may unpack into tables of
// megabytes. A stream of more links, streams, comments or codebook entries
// than real files hold is refused, and so is one whose links do not each
// begin with a Vorbis stream. The scan also finds where the stream's last
// page ends: the decoders are shown nothing after it, so junk after a sound
// (which libvorbisfile's search back from the end would go over again and
// again) costs only the scan's one look. Internal to the sound layer; the
// scan is also fuzzed on its own.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>

#include "platform/ContentBudget.h"
#include "platform/SoundFormat.h"

namespace platform {

// Chained links of one stream and logical streams begun (a link may
// multiplex several; its first must be Vorbis, which the decoder plays).
const int kMaxOggLinks = 256;
const int kMaxOggStreams = 2 * kMaxOggLinks;
// Vorbis comments of all links together: their number and the bytes of
// their header packets (real files hold a few dozen, a picture at most).
const uint64_t kMaxOggComments = 10000;
const uint64_t kMaxOggCommentBytes = uint64_t(16) << 20;
// A link's setup header, what its codebooks take once libvorbis has
// unpacked them and built their decoding tables (real files: well under a
// megabyte), and the entries of one codebook (real files: at most 6561;
// libvorbis sorts a book's codes with a pointer for each on the stack).
const uint64_t kMaxOggSetupBytes = uint64_t(1) << 20;
const uint64_t kMaxOggCodebookBytes = uint64_t(16) << 20;
const uint64_t kMaxOggCodebookEntries = 65536;
// Bytes without a whole page after which the stream is taken to have ended
// at its last page: the decoder searches back from the end for pages, again
// and again over such bytes, and is never shown them.
const uint64_t kMaxOggGap = uint64_t(1) << 20;

// What a scan of an Ogg stream's pages found.
struct OggLinks {
  int links = 0;    // runs of beginning-of-stream pages
  int streams = 0;  // beginning-of-stream pages
  // An estimate of what the decoder holds for all links at once while the
  // stream is open and decoded: its state and each link's decoded headers.
  uint64_t decoderBytes = 0;
  uint64_t comments = 0;  // Vorbis comments of all links
  // Where the last page before the end (or before a gap of more than
  // kMaxOggGap) ends: the decoder is given the stream up to here.
  Sint64 end = 0;
  // Why the scan refused the stream, in words; null when it did not.
  const char* refusal = nullptr;
};

// The CRC-32 of an Ogg page of size bytes (polynomial 0x04C11DB7, not
// reflected), its own checksum field taken as zeros.
uint32_t PageCrc(const uint8_t* page, size_t size);

// Scans the pages of the stream from start to end. A page is what the
// decoder's own page reader takes for one: the capture pattern wherever it
// lies, followed by a whole page whose checksum holds (found at every
// position, pages inside other pages' bodies too, since the decoder seeks
// into the middle of a stream and takes the first page it finds there).
// The scan stops at the first run of more than kMaxOggGap bytes in which no
// page begins (junk, zeros or pages whose checksums fail after the sound).
// False, with the refusal, when no link was found, when a link does not
// begin with a Vorbis stream (Opus beside Vorbis, as some muxers write it,
// would be played by another decoder), when the stream holds more than
// kMaxOggLinks links or kMaxOggStreams streams, more Vorbis comments than
// kMaxOggComments or kMaxOggCommentBytes allow, or a setup header past
// kMaxOggSetupBytes, kMaxOggCodebookBytes or kMaxOggCodebookEntries, or
// when checking its pages would take more than twice its length (pages
// nested in pages, or countless broken ones, which no writer makes).
bool ScanOggPages(SDL_RWops* rw, Sint64 start, Sint64 end, OggLinks* links);

// Ogg Vorbis: the scan above, then every link's headers as the decoder reads
// them, each held to the channels and rates of PlausibleFormat; the length is
// the sum of the links' lengths, each taken from the last granule position of
// its link (which a file may overstate or understate: the sample decoder
// holds the cap while it decodes). The decoder's estimated memory is taken
// from the spare part of the content budget while it reads (the header's
// unaffordable flag says when it does not fit).
bool ReadOgg(SDL_RWops* rw, Sint64 start, Sint64 end, SoundHeader* h);

// Decodes a whole Ogg Vorbis sample that ReadOgg accepted, link after link
// (each converted from its own channels and rate), into the output format.
// The decoded source is held to the cap as well, so a link at a high rate
// cannot run on. The charge holds the samples' buffer, a charge of its own
// the decoder's estimate while it decodes. Errors are FMOD_ERR_FILE_FORMAT
// and FMOD_ERR_MEMORY.
Mix_Chunk* DecodeOgg(SDL_RWops* rw, const SoundHeader& header, ContentCharge& charge,
                     int32_t* error);

}  // namespace platform
