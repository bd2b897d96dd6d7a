// JPEG files of the largest picture the decoder accepts (16384 x 2048 grey
// pixels, 2^25) whose cost lies in their scans, each a pass over all pixels:
// a common progressive file (6 scans) that decodes, a valid one of 99 scans
// and the common one with 300 copies of its last scan after it (both refused
// from their markers as of more than 32 scans, before libjpeg reads them).
//
// The files are made here with libjpeg; the copies are spliced in as bytes,
// since no writer emits them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/ImageDecoder.h"

namespace {

const int kWidth = 16384, kHeight = 2048;

// A flat grey picture: its scans are tiny, so the file is small.
std::string GreyJpeg(const std::vector<jpeg_scan_info>* script) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  if (script == nullptr) {
    jpeg_simple_progression(&info);
  } else {
    info.scan_info = script->data();
    info.num_scans = static_cast<int>(script->size());
  }
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(kWidth, 128);
  JSAMPROW rows[1] = {row.data()};
  while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

// A DC scan, coefficients 1 to 32 in three successive approximation steps
// each, and two bands for the rest: 99 valid scans.
std::vector<jpeg_scan_info> ManyScans() {
  std::vector<jpeg_scan_info> script;
  auto add = [&](int ss, int se, int ah, int al) {
    jpeg_scan_info scan = {};
    scan.comps_in_scan = 1;
    scan.Ss = ss;
    scan.Se = se;
    scan.Ah = ah;
    scan.Al = al;
    script.push_back(scan);
  };
  add(0, 0, 0, 0);
  for (int k = 1; k <= 32; ++k) {
    add(k, k, 0, 2);
    add(k, k, 2, 1);
    add(k, k, 1, 0);
  }
  add(33, 48, 0, 0);
  add(49, 63, 0, 0);
  return script;
}

std::string WithCopiesOfTheLastScan(const std::string& jpeg, int copies) {
  const size_t last = jpeg.rfind("\xFF\xDA");
  const std::string scan = jpeg.substr(last, jpeg.size() - 2 - last);
  std::string out = jpeg.substr(0, jpeg.size() - 2);
  for (int i = 0; i < copies; ++i) out += scan;
  return out + "\xFF\xD9";
}

void Decode(benchmark::State& state, const std::string& bytes, bool decodes) {
  for (auto _ : state) {
    platform::DecodedImage image;
    std::string error;
    const bool ok = platform::ImageDecoder::Decode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                   bytes.size(), image, error);
    if (ok != decodes) state.SkipWithError(ok ? "decoded" : error.c_str());
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

void BM_JpegProgressive(benchmark::State& state) {
  static const std::string bytes = GreyJpeg(nullptr);
  Decode(state, bytes, true);
}
BENCHMARK(BM_JpegProgressive)->Unit(benchmark::kMillisecond);

void BM_JpegOf99Scans(benchmark::State& state) {
  static const std::vector<jpeg_scan_info> script = ManyScans();
  static const std::string bytes = GreyJpeg(&script);
  Decode(state, bytes, false);
}
BENCHMARK(BM_JpegOf99Scans)->Unit(benchmark::kMillisecond);

void BM_JpegWith300CopiedScans(benchmark::State& state) {
  static const std::string bytes = WithCopiesOfTheLastScan(GreyJpeg(nullptr), 300);
  Decode(state, bytes, false);
}
BENCHMARK(BM_JpegWith300CopiedScans)->Unit(benchmark::kMillisecond);

}  // namespace
