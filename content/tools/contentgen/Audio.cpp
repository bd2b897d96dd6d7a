// Synthesizer voices and the WAV and Ogg Vorbis writers.
#include "Audio.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace gen {

namespace {
float Osc(Wave w, double phase, unsigned& seed) {
  double p = phase - std::floor(phase);
  switch (w) {
    case kSine: return static_cast<float>(std::sin(2 * M_PI * p));
    case kTriangle: return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
    case kSquare: return p < 0.5 ? 0.6f : -0.6f;
    case kSaw: return static_cast<float>(2 * p - 1) * 0.7f;
    default:
      seed = seed * 1664525u + 1013904223u;
      return ((seed >> 9) & 0xFFFF) / 32768.0f - 1.0f;
  }
}

void Ensure(Buffer& buf, size_t n) {
  if (buf.size() < n) buf.resize(n, 0.0f);
}
}  // namespace

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

void AddTone(Buffer& buf, int rate, double t, double f, double d, Wave w, double amp, double attack, double decay,
             double f1) {
  size_t start = static_cast<size_t>(t * rate);
  size_t n = static_cast<size_t>(d * rate);
  Ensure(buf, start + n);
  double phase = 0;
  unsigned seed = 12345;
  double release = std::min(0.03, d * 0.3);
  for (size_t i = 0; i < n; ++i) {
    double s = double(i) / rate;
    double freq = f1 > 0 ? f + (f1 - f) * (s / d) : f;
    phase += freq / rate;
    double env = s < attack ? s / attack : 1.0;
    if (decay > 0) env *= std::exp(-(s - std::min(s, attack)) / decay);
    if (d - s < release) env *= (d - s) / release;
    buf[start + i] += static_cast<float>(amp * env) * Osc(w, phase, seed);
  }
}

void AddPluck(Buffer& buf, int rate, double t, double f, double d, double amp, bool bell) {
  const double partials[][2] = {{1, 1.0}, {2, 0.45}, {3, 0.22}, {4, 0.12}};
  const double bells[][2] = {{1, 1.0}, {2.76, 0.4}, {5.4, 0.2}, {8.9, 0.1}};
  for (int k = 0; k < 4; ++k) {
    double mul = bell ? bells[k][0] : partials[k][0];
    double a = bell ? bells[k][1] : partials[k][1];
    AddTone(buf, rate, t, f * mul, d, kSine, amp * a, 0.004, d * (bell ? 0.5 : 0.35) / (1 + k));
  }
}

void AddNoise(Buffer& buf, int rate, double t, double d, double amp, double k, double attack, double decay,
              unsigned seed) {
  size_t start = static_cast<size_t>(t * rate);
  size_t n = static_cast<size_t>(d * rate);
  Ensure(buf, start + n);
  double y = 0;
  for (size_t i = 0; i < n; ++i) {
    double s = double(i) / rate;
    seed = seed * 1664525u + 1013904223u;
    double x = ((seed >> 9) & 0xFFFF) / 32768.0 - 1.0;
    y += k * (x - y);
    double env = s < attack ? s / attack : std::exp(-(s - attack) / decay);
    if (d - s < 0.005) env *= (d - s) / 0.005;
    buf[start + i] += static_cast<float>(amp * env * y);
  }
}

void Normalize(Buffer& buf, float peak) {
  float m = 0;
  for (float v : buf) m = std::max(m, std::fabs(v));
  if (m <= 0) return;
  for (float& v : buf) v *= peak / m;
}

static void Put16(FILE* f, uint16_t v) {
  unsigned char b[2] = {static_cast<unsigned char>(v & 255), static_cast<unsigned char>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
static void Put32(FILE* f, uint32_t v) {
  unsigned char b[4] = {static_cast<unsigned char>(v & 255), static_cast<unsigned char>((v >> 8) & 255),
                        static_cast<unsigned char>((v >> 16) & 255), static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

void WriteWav(const std::string& path, const Buffer& buf, int rate) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  uint32_t bytes = static_cast<uint32_t>(buf.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  Put32(f, 36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 1);
  Put16(f, 1);
  Put32(f, static_cast<uint32_t>(rate));
  Put32(f, static_cast<uint32_t>(rate * 2));
  Put16(f, 2);
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, bytes);
  for (float v : buf) {
    float c = std::max(-1.0f, std::min(1.0f, v));
    Put16(f, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  std::fclose(f);
}

void WriteOgg(const std::string& path, const Buffer& buf, int rate) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, 0.3f)) throw std::runtime_error("vorbis init failed");
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Tilvaran");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 20261218);
  ogg_packet h, hc, hcode;
  vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
  ogg_stream_packetin(&os, &h);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  ogg_page og;
  while (ogg_stream_flush(&os, &og)) {
    std::fwrite(og.header, 1, og.header_len, f);
    std::fwrite(og.body, 1, og.body_len, f);
  }
  size_t pos = 0;
  bool eos = false;
  while (!eos) {
    size_t n = std::min<size_t>(4096, buf.size() - pos);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** in = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) in[0][i] = buf[pos + i];
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      pos += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &og)) {
          std::fwrite(og.header, 1, og.header_len, f);
          std::fwrite(og.body, 1, og.body_len, f);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  std::fclose(f);
}

}  // namespace gen
