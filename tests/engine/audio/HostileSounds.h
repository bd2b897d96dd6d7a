// Sound files that no check of the sound layer's may let through to the
// mixer, made at run time: chained Ogg streams of many links (too large to
// keep in the repository), MIDI files and a module file.
#pragma once

#include <cstdint>
#include <string>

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
