// Sound files that no check of the sound layer's may let through to the
// mixer, made at run time: chained Ogg streams of many links and Ogg files
// with megabytes of junk after them or in their headers (too large to keep
// in the repository), MIDI files and a module file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/OggSound.h"

namespace hostile_sounds {

inline uint32_t OggPageCrc(const std::string& page) {
  return platform::PageCrc(reinterpret_cast<const uint8_t*>(page.data()), page.size());
}

inline void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The Ogg stream of one link (as oggenc writes it) chained links times,
// each link with a serial number of its own and every page sealed again.
// With junk, those bytes stand between the links.
inline std::string OggChain(const std::string& link, int links, const std::string& junk = "") {
  std::string out;
  out.reserve((link.size() + junk.size()) * static_cast<size_t>(links));
  for (int n = 0; n < links; ++n) {
    if (n > 0) out += junk;
    size_t at = 0;
    while (at + 27 <= link.size()) {
      const size_t segments = static_cast<uint8_t>(link[at + 26]);
      size_t size = 27 + segments;
      for (size_t i = 0; i < segments; ++i) size += static_cast<uint8_t>(link[at + 27 + i]);
      std::string page = link.substr(at, size);
      Put32(page, 14, 0x51000000u + static_cast<uint32_t>(n));
      Put32(page, 22, OggPageCrc(page));
      out += page;
      at += size;
    }
  }
  return out;
}

// The first stream, then the hidden one cut into the bodies of pages of a
// stream that never began: a reader that goes from page to page sees one
// link, a reader that seeks into a body sees the hidden pages.
inline std::string OggNested(const std::string& first, const std::string& hidden) {
  std::string out = first;
  uint32_t sequence = 0;
  for (size_t at = 0; at < hidden.size(); at += 255 * 255) {
    const std::string body = hidden.substr(at, 255 * 255);
    std::string page = "OggS";
    page += std::string(2, '\0');                   // version, flags
    page += std::string(8, static_cast<char>(0xFF));  // no packet ends here
    page += std::string(12, '\0');                  // serial, sequence, checksum
    Put32(page, 14, 0x7777);
    Put32(page, 18, sequence++);
    const size_t segments = (body.size() + 254) / 255;
    page += static_cast<char>(segments);
    for (size_t i = 0; i < segments; ++i)
      page += static_cast<char>(i + 1 < segments ? 255 : body.size() - 255 * (segments - 1));
    page += body;
    Put32(page, 22, OggPageCrc(page));
    out += page;
  }
  return out;
}

// The pages of an Ogg stream, each whole.
inline std::vector<std::string> OggPages(const std::string& stream) {
  std::vector<std::string> pages;
  size_t at = 0;
  while (at + 27 <= stream.size()) {
    const size_t segments = static_cast<uint8_t>(stream[at + 26]);
    size_t size = 27 + segments;
    for (size_t i = 0; i < segments; ++i) size += static_cast<uint8_t>(stream[at + 27 + i]);
    pages.push_back(stream.substr(at, size));
    at += size;
  }
  return pages;
}

// A page of serial's stream, sealed, holding the packet bytes from body
// (a packet that goes on when the last lacing value is 255).
inline std::string OggPage(uint32_t serial, uint32_t sequence, uint8_t flags, uint64_t granule,
                           const std::string& lacing, const std::string& body) {
  std::string page = "OggS";
  page += '\0';
  page += static_cast<char>(flags);
  for (int i = 0; i < 8; ++i) page += static_cast<char>((granule >> (8 * i)) & 0xFF);
  page += std::string(12, '\0');
  Put32(page, 14, serial);
  Put32(page, 18, sequence);
  page += static_cast<char>(lacing.size());
  page += lacing;
  page += body;
  Put32(page, 22, OggPageCrc(page));
  return page;
}

// A valid Ogg stream followed by bytes bytes of what no page reader takes
// for a page: whole pages of 64 KB whose checksums fail (badPages) or
// zeros.
inline std::string OggWithTail(const std::string& stream, size_t bytes, bool badPages) {
  std::string out = stream;
  out.reserve(stream.size() + bytes);
  const std::string lacing(255, static_cast<char>(255));
  uint32_t sequence = 1000;
  while (out.size() < stream.size() + bytes) {
    if (!badPages) {
      out.append(std::min<size_t>(bytes - (out.size() - stream.size()), 1 << 20), '\0');
      continue;
    }
    std::string page = OggPage(0x4242, sequence++, 0, 0, lacing, std::string(255 * 255, 'x'));
    page[22] = static_cast<char>(page[22] ^ 0x55);  // the checksum fails
    out += page;
  }
  out.resize(stream.size() + bytes);
  return out;
}

// The comment and setup headers of a one-stream Ogg Vorbis file as oggenc
// writes it: the identification header alone on the first page, then the
// comment and setup headers on the second.
inline std::pair<std::string, std::string> OggHeaders(const std::string& stream) {
  const std::string second = OggPages(stream).at(1);
  const size_t segments = static_cast<uint8_t>(second[26]);
  size_t commentBytes = 0, i = 0;
  while (i < segments) {
    const size_t value = static_cast<uint8_t>(second[27 + i++]);
    commentBytes += value;
    if (value < 255) break;
  }
  const std::string body = second.substr(27 + segments);
  return {body.substr(0, commentBytes), body.substr(commentBytes)};
}

// Such a file with other comment and setup headers, paged anew.
inline std::string OggWithHeaders(const std::string& stream, const std::string& comment,
                                  const std::string& setup) {
  const std::vector<std::string> pages = OggPages(stream);
  const std::string& second = pages.at(1);
  const uint32_t serial = static_cast<uint8_t>(second[14]) | static_cast<uint8_t>(second[15]) << 8 |
                          static_cast<uint8_t>(second[16]) << 16 |
                          static_cast<uint32_t>(static_cast<uint8_t>(second[17])) << 24;
  // Both packets laced, cut into pages of at most 255 segments.
  std::string lacing;
  const std::string bytes = comment + setup;
  for (const std::string* packet : {&comment, &setup}) {
    lacing.append(packet->size() / 255, static_cast<char>(255));
    lacing += static_cast<char>(packet->size() % 255);
  }
  std::string out = pages[0];
  uint32_t sequence = 1;
  size_t at = 0;
  bool continued = false;
  for (size_t first = 0; first < lacing.size(); first += 255) {
    const std::string part = lacing.substr(first, 255);
    size_t size = 0;
    bool ends = false;  // a packet ends on this page
    for (char c : part) {
      size += static_cast<uint8_t>(c);
      ends = ends || static_cast<uint8_t>(c) < 255;
    }
    out += OggPage(serial, sequence++, continued ? 1 : 0, ends ? 0 : ~uint64_t(0), part,
                   bytes.substr(at, size));
    continued = static_cast<uint8_t>(part.back()) == 255;
    at += size;
  }
  for (size_t p = 2; p < pages.size(); ++p) {
    std::string page = pages[p];
    Put32(page, 18, sequence++);
    Put32(page, 22, OggPageCrc(page));
    out += page;
  }
  return out;
}

// Such a file whose comment header holds comments empty comments.
inline std::string OggEmptyComments(const std::string& stream, uint32_t comments) {
  std::string comment = "\x03vorbis";
  comment += std::string(4, '\0');  // no vendor
  comment += std::string(4, '\0');
  Put32(comment, 11, comments);
  comment.append(4 * size_t(comments), '\0');
  comment += '\x01';  // framing
  return OggWithHeaders(stream, comment, OggHeaders(stream).second);
}

// Such a file whose setup header holds one more codebook after its own:
// 2^lengthBits entries all lengthBits long (which takes a few bytes to say,
// the lengths coded as one run), in dimensions dimensions, with values (map
// type 1) when dimensions is more than 1. For 2^22 entries libvorbis builds
// some 90 MB of decoding tables and sorts them with 32 MB on the stack; for
// 2^16 entries in 127 dimensions it keeps 33 MB of values.
inline std::string OggExtraCodebook(const std::string& stream, int lengthBits, int dimensions) {
  const std::string setup = OggHeaders(stream).second;
  size_t at = 8 * 8;  // the bit read next, after the count of books
  auto get = [&](int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i, ++at) value |= uint64_t((setup[at / 8] >> (at % 8)) & 1) << i;
    return value;
  };
  // The values a book of map type 1 lists: the largest q with q^dimensions
  // at most its entries.
  auto quantvalsOf = [](uint64_t entries, uint64_t dimensions) {
    uint64_t q = 1;
    for (;; ++q) {
      uint64_t power = 1;
      for (uint64_t d = 0; d < dimensions && power <= entries; ++d) power *= q + 1;
      if (power > entries) return q;
    }
  };
  auto bitsOf = [](uint64_t value) {
    int n = 0;
    for (; value != 0; value >>= 1) ++n;
    return n;
  };
  // The books as oggenc writes them: lengths, then values of map type 1.
  const int books = static_cast<uint8_t>(setup[7]) + 1;
  for (int book = 0; book < books; ++book) {
    get(24);
    const uint64_t dimensions = get(16), entries = get(24);
    if (get(1)) {
      get(5);
      for (uint64_t i = 0; i < entries;) i += get(bitsOf(entries - i));
    } else {
      const bool sparse = get(1) != 0;
      for (uint64_t i = 0; i < entries; ++i) {
        if (!sparse || get(1)) get(5);
      }
    }
    const uint64_t mapType = get(4);
    if (mapType != 0) {
      get(32);
      get(32);
      const uint64_t valueBits = get(4) + 1;
      get(1);
      at += (mapType == 1 ? quantvalsOf(entries, dimensions) : entries * dimensions) * valueBits;
    }
  }
  std::string out = setup.substr(0, 7);
  int used = 0;
  auto put = [&](uint64_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used == 0) out += '\0';
      out.back() = static_cast<char>(out.back() | (((value >> i) & 1) << used));
      used = (used + 1) % 8;
    }
  };
  auto copy = [&](size_t from, size_t to) {
    for (size_t bit = from; bit < to; ++bit) put((setup[bit / 8] >> (bit % 8)) & 1, 1);
  };
  put(static_cast<uint64_t>(books), 8);  // one book more
  copy(8 * 8, at);
  const uint64_t entries = uint64_t(1) << lengthBits;
  put(0x564342, 24);
  put(static_cast<uint64_t>(dimensions), 16);
  put(entries, 24);
  put(1, 1);                                   // ordered
  put(static_cast<uint64_t>(lengthBits - 1), 5);  // the first length, less one
  put(entries, bitsOf(entries));               // that many entries of it
  if (dimensions == 1) {
    put(0, 4);  // no values
  } else {
    put(1, 4);           // map type 1: a value per dimension from a list
    put(0x60000000, 32);  // the least value, 0.0
    put(0x68000000, 32);  // the step, 1.0
    put(0, 4);            // values of one bit
    put(0, 1);            // not a sequence
    put(0, static_cast<int>(quantvalsOf(entries, static_cast<uint64_t>(dimensions))));
  }
  copy(at, 8 * setup.size());
  return OggWithHeaders(stream, OggHeaders(stream).first, out);
}

// Two one-link Ogg streams multiplexed into one link, first's stream first:
// their beginning pages, then the rest of each.
inline std::string OggMultiplexed(const std::string& first, const std::string& second) {
  const std::vector<std::string> a = OggPages(first), b = OggPages(second);
  std::string out = a.at(0) + b.at(0);
  for (size_t i = 1; i < a.size(); ++i) out += a[i];
  for (size_t i = 1; i < b.size(); ++i) out += b[i];
  return out;
}

// An Ogg Vorbis stream of one link beside streams - 1 other streams that
// begin (copies of its first page under other serial numbers) and hold
// nothing more.
inline std::string OggManyStreams(const std::string& stream, int streams) {
  const std::vector<std::string> pages = OggPages(stream);
  std::string out = pages.at(0);
  for (int n = 1; n < streams; ++n) {
    std::string page = pages[0];
    Put32(page, 14, 0x6000u + static_cast<uint32_t>(n));
    Put32(page, 22, OggPageCrc(page));
    out += page;
  }
  for (size_t i = 1; i < pages.size(); ++i) out += pages[i];
  return out;
}

inline std::string Big32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>((v >> 16) & 0xFF),
                     static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

// A standard MIDI file of one track with notes note-on events, all at tick
// 0, and its end: 26 bytes without notes.
inline std::string Midi(int notes) {
  std::string track;
  for (int i = 0; i < notes; ++i) {
    track += '\0';  // no delta time
    track += static_cast<char>(0x90 | (i % 16));
    track += static_cast<char>(24 + i % 96);
    track += static_cast<char>(0x7F);
  }
  track += std::string("\x00\xFF\x2F\x00", 4);
  return "MThd" + Big32(6) + std::string("\x00\x00\x00\x01\x00\x60", 6) + "MTrk" +
         Big32(static_cast<uint32_t>(track.size())) + track;
}

// A four-channel module ("M.K."): one sample of 64 bytes and one pattern
// that plays it.
inline std::string Module() {
  std::string s(20, '\0');
  s.replace(0, 4, "tune");
  for (int i = 0; i < 31; ++i) {
    std::string sample(30, '\0');
    if (i == 0) {
      sample[22] = 0;
      sample[23] = 32;  // 32 words
      sample[25] = 64;  // volume
      sample[29] = 1;   // repeat length of one word
    }
    s += sample;
  }
  s += static_cast<char>(1);    // song length
  s += static_cast<char>(127);  // restart
  s += std::string(128, '\0');  // pattern order: pattern 0
  s += "M.K.";
  std::string pattern(1024, '\0');
  pattern[0] = 0x11;  // sample 1, period 0x1AC (C-2)
  pattern[1] = static_cast<char>(0xAC);
  pattern[2] = 0x00;
  s += pattern;
  for (int i = 0; i < 64; ++i) s += static_cast<char>((i % 16) * 8);
  return s;
}

// A valid 8-bit mono PCM WAV file of the given rate and length, a slow
// ramp: at 1 kHz, 370,000 samples (370 KB) make 31 MiB once converted for
// the game's 44.1 kHz 16-bit mix, just within a sample's cap.
inline std::string Wav8(uint32_t rate, uint32_t samples) {
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  std::string s = "RIFF" + le(36 + samples, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
                  le(rate, 4) + le(rate, 4) + le(1, 2) + le(8, 2) + "data" + le(samples, 4);
  for (uint32_t i = 0; i < samples; ++i) s += static_cast<char>(128 + (i / 64) % 32);
  return s;
}

}  // namespace hostile_sounds
