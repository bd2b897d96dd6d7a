// The picture decoders: BMP depths and orientations, PNG and JPEG through
// their libraries, files as other programs write them (compared with what
// the writing tool reads back), and hostile files (huge sizes, truncation)
// refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "platform/ImageDecoder.h"
#include "tests/support/PeakResident.h"

using platform::DecodedImage;
using platform::ImageDecoder;

namespace {

void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A BMP with a 40-byte header (plus masks and palette as given); rows are
// given in file order and padded to 4 bytes. Another header size cuts the
// 40-byte header short or pads it with zeros (the OS/2 2.x header of 16 to
// 64 bytes).
std::string Bmp(int32_t width, int32_t height, uint16_t bits, const std::vector<std::string>& rows,
                const std::string& palette = "", uint32_t compression = 0,
                const std::string& masks = "", uint32_t headerSize = 40) {
  size_t stride = ((static_cast<size_t>(width < 0 ? -width : width) * bits + 31) / 32) * 4;
  std::string pixels;
  for (std::string row : rows) {
    row.resize(stride, '\0');
    pixels += row;
  }
  uint32_t offset = 14 + headerSize + static_cast<uint32_t>(masks.size() + palette.size());
  std::string s = "BM";
  Put32(s, offset + static_cast<uint32_t>(pixels.size()));
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, headerSize);
  Put32(s, static_cast<uint32_t>(width));
  Put32(s, static_cast<uint32_t>(height));
  Put16(s, 1);
  Put16(s, bits);
  Put32(s, compression);
  Put32(s, static_cast<uint32_t>(pixels.size()));
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, static_cast<uint32_t>(palette.size() / 4));
  Put32(s, 0);
  s.resize(14 + headerSize, '\0');
  return s + masks + palette + pixels;
}

bool DecodeString(const std::string& bytes, DecodedImage& image, std::string& error) {
  return ImageDecoder::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image,
                              error);
}

// A JPEG of one colour: `pixel` holds its components in `input`'s layout,
// stored as `stored` (libjpeg's default for the input when JCS_UNKNOWN).
std::string JpegOf(int width, int height, const std::vector<uint8_t>& pixel, J_COLOR_SPACE input,
                   J_COLOR_SPACE stored = JCS_UNKNOWN) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = static_cast<int>(pixel.size());
  info.in_color_space = input;
  jpeg_set_defaults(&info);
  if (stored != JCS_UNKNOWN) jpeg_set_colorspace(&info, stored);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row;
  for (int x = 0; x < width; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<char*>(out), size);
  jpeg_destroy_compress(&info);
  free(out);
  return bytes;
}

std::string Jpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  return JpegOf(width, height, {r, g, b}, JCS_RGB);
}

TEST(ImageDecoder, BmpDepthsAndOrientations) {
  DecodedImage image;
  std::string error;
  // 24 bits, bottom-up: the file's first row is the picture's last.
  ASSERT_TRUE(DecodeString(Bmp(2, 2, 24, {std::string("\x00\x00\xff\x00\xff\x00", 6),
                                          std::string("\xff\x00\x00\x10\x20\x30", 6)}),
                           image, error))
      << error;
  ASSERT_EQ(image.width, 2);
  ASSERT_EQ(image.height, 2);
  EXPECT_EQ(image.pixels[0], 0xFF0000FFu);
  EXPECT_EQ(image.pixels[1], 0xFF302010u);
  EXPECT_EQ(image.pixels[2], 0xFFFF0000u);
  EXPECT_EQ(image.pixels[3], 0xFF00FF00u);

  // 32 bits, top-down, the fourth byte ignored.
  ASSERT_TRUE(DecodeString(Bmp(1, -2, 32, {std::string("\x01\x02\x03\x00", 4),
                                           std::string("\x04\x05\x06\x77", 4)}),
                           image, error));
  EXPECT_EQ(image.pixels[0], 0xFF030201u);
  EXPECT_EQ(image.pixels[1], 0xFF060504u);

  // 8 bits with a palette of two.
  std::string palette("\x00\x00\x00\x00\x10\x20\x30\x00", 8);
  ASSERT_TRUE(DecodeString(Bmp(3, 1, 8, {std::string("\x01\x00\x01", 3)}, palette), image, error));
  EXPECT_EQ(image.pixels[0], 0xFF302010u);
  EXPECT_EQ(image.pixels[1], 0xFF000000u);
  // An index outside the palette is black, not a read past it.
  ASSERT_TRUE(DecodeString(Bmp(1, 1, 8, {std::string("\x09", 1)}, palette), image, error));
  EXPECT_EQ(image.pixels[0], 0xFF000000u);

  // 4 and 1 bits.
  ASSERT_TRUE(DecodeString(Bmp(3, 1, 4, {std::string("\x10\x10", 2)}, palette), image, error));
  EXPECT_EQ(image.pixels[0], 0xFF302010u);
  EXPECT_EQ(image.pixels[1], 0xFF000000u);
  EXPECT_EQ(image.pixels[2], 0xFF302010u);
  ASSERT_TRUE(DecodeString(Bmp(3, 1, 1, {std::string("\xa0", 1)}, palette), image, error));
  EXPECT_EQ(image.pixels[0], 0xFF302010u);
  EXPECT_EQ(image.pixels[1], 0xFF000000u);
  EXPECT_EQ(image.pixels[2], 0xFF302010u);

  // 16 bits: 5-5-5 by default, 5-6-5 through bit fields.
  ASSERT_TRUE(DecodeString(Bmp(2, 1, 16, {std::string("\x00\x7c\x1f\x00", 4)}), image, error));
  EXPECT_EQ(image.pixels[0], 0xFFFF0000u);
  EXPECT_EQ(image.pixels[1], 0xFF0000FFu);
  std::string masks;
  Put32(masks, 0xF800);
  Put32(masks, 0x07E0);
  Put32(masks, 0x001F);
  ASSERT_TRUE(
      DecodeString(Bmp(1, 1, 16, {std::string("\xe0\x07", 2)}, "", 3, masks), image, error));
  EXPECT_EQ(image.pixels[0], 0xFF00FF00u);
}

TEST(ImageDecoder, BmpOs2HeadersOfEverySize) {
  const std::string palette("\x00\x00\x00\x00\x10\x20\x30\x00", 8);
  for (uint32_t headerSize : {16u, 20u, 24u, 36u, 64u}) {
    SCOPED_TRACE(headerSize);
    DecodedImage image;
    std::string error;
    // The shortest header holds no palette count: the whole 2-colour palette.
    ASSERT_TRUE(DecodeString(Bmp(3, 2, 1, {"\xa0", "\x40"}, palette, 0, "", headerSize), image,
                             error))
        << error;
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels[0], 0xFF000000u);
    EXPECT_EQ(image.pixels[1], 0xFF302010u);
    EXPECT_EQ(image.pixels[3], 0xFF302010u);
    EXPECT_EQ(image.pixels[4], 0xFF000000u);
    ASSERT_TRUE(DecodeString(Bmp(1, -1, 24, {"\x01\x02\x03"}, "", 0, "", headerSize), image, error))
        << error;
    EXPECT_EQ(image.pixels[0], 0xFF030201u);
    if (headerSize >= 36) {  // a palette count: a short palette at 8 bits
      ASSERT_TRUE(DecodeString(Bmp(3, 1, 8, {std::string("\x03\x01\x00\x01", 4)}, palette, 1, "",
                                   headerSize),
                               image, error))
          << error;
      EXPECT_EQ(image.pixels[2], 0xFF302010u);
    }
    if (headerSize >= 20) {  // a compression: RLE8 reads, Huffman and RLE24 do not
      for (uint32_t compression : {3u, 4u}) {
        EXPECT_FALSE(DecodeString(Bmp(3, 1, 24, {"\x01\x02\x03"}, "", compression, "", headerSize),
                                  image, error));
        EXPECT_EQ(error, "Unsupported BMP compression\n");
      }
    }
  }
  // Shorter than any header version but the old 12-byte one.
  DecodedImage image;
  std::string error;
  EXPECT_FALSE(DecodeString(Bmp(1, 1, 24, {"\x01\x02\x03"}, "", 0, "", 14), image, error));
  EXPECT_EQ(error, "Unsupported BMP header\n");
}

TEST(ImageDecoder, PngAndJpeg) {
  // A PNG written by libpng comes back exactly, alpha included.
  DecodedImage picture;
  picture.width = 2;
  picture.height = 2;
  picture.pixels = {0xFFFF0000u, 0x8000FF00u, 0x000000FFu, 0xFF090909u};
  std::string path = "image_decoder_test.png";  // content names are relative
  std::string error;
  ASSERT_TRUE(platform::WritePng(path, picture, error)) << error;
  DecodedImage image;
  ASSERT_TRUE(ImageDecoder::DecodeFile(path, image, error)) << error;
  EXPECT_EQ(image.pixels, picture.pixels);

  std::string jpeg = Jpeg(16, 8, 200, 40, 10);
  ASSERT_TRUE(DecodeString(jpeg, image, error)) << error;
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.height, 8);
  uint32_t p = image.pixels[5];
  EXPECT_EQ(p >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200, 4);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 40, 4);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 10, 4);
  std::remove(path.c_str());
}

TEST(ImageDecoder, HostileFilesAreRefused) {
  DecodedImage image;
  std::string error;
  // Huge dimensions are refused before anything is allocated.
  EXPECT_FALSE(DecodeString(Bmp(100000, 1, 24, {}), image, error));
  EXPECT_FALSE(DecodeString(Bmp(16384, 16384, 32, {}), image, error));
  EXPECT_FALSE(DecodeString(Bmp(0, 5, 24, {}), image, error));
  EXPECT_FALSE(DecodeString(Bmp(1, INT32_MIN, 24, {}), image, error));
  EXPECT_FALSE(DecodeString(Bmp(2, 2, 7, {"ab", "cd"}), image, error));
  EXPECT_FALSE(DecodeString(Bmp(2, 2, 8, {"ab", "cd"}, "", 4), image, error));  // JPEG inside
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_FALSE(error.empty());

  // Truncated files of every kind.
  std::string bmp = Bmp(4, 4, 24, {"x", "x", "x", "x"});
  for (size_t cut : {size_t(0), size_t(2), size_t(20), size_t(60), bmp.size() - 1})
    EXPECT_FALSE(DecodeString(bmp.substr(0, cut), image, error)) << cut;
  std::string jpeg = Jpeg(64, 64, 1, 2, 3);
  for (size_t cut : {size_t(2), size_t(100), jpeg.size() / 2, jpeg.size() - 3})
    EXPECT_FALSE(DecodeString(jpeg.substr(0, cut), image, error)) << cut;
  EXPECT_TRUE(image.pixels.empty());

  // A PNG claiming 100000 x 100000 pixels (a valid header chunk).
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr("IHDR", 4);
  for (uint32_t v : {100000u, 100000u}) {
    ihdr += static_cast<char>(v >> 24);
    ihdr += static_cast<char>(v >> 16);
    ihdr += static_cast<char>(v >> 8);
    ihdr += static_cast<char>(v);
  }
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  uint32_t crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), static_cast<uInt>(ihdr.size())));
  png += std::string("\x00\x00\x00\x0d", 4) + ihdr;
  for (int shift : {24, 16, 8, 0}) png += static_cast<char>(crc >> shift);
  EXPECT_FALSE(DecodeString(png, image, error));
  EXPECT_FALSE(DecodeString(png.substr(0, 20), image, error));

  EXPECT_FALSE(DecodeString("GIF89a....", image, error));
  EXPECT_EQ(error, "Unknown file format\n");
  EXPECT_FALSE(ImageDecoder::DecodeFile("no/such/file.png", image, error));
  EXPECT_FALSE(ImageDecoder::DecodeFile("../escape.png", image, error));
}

// Run-length coded BMPs: runs, literals (with their padding), end of line,
// delta and end of picture; runs past the edge are clipped, skipped pixels
// take index 0, and data that stops early is refused.
TEST(ImageDecoder, BmpRunLengthCodes) {
  std::string palette("\x00\x00\x00\x00\x00\x00\xff\x00\x00\xff\x00\x00\xff\x00\x00\x00", 16);
  const uint32_t k = 0xFF000000u, r = 0xFFFF0000u, g = 0xFF00FF00u, b = 0xFF0000FFu;
  struct Case {
    const char* what;
    uint16_t bits;
    std::string codes;
    std::vector<uint32_t> pixels;  // 4 x 3, top row first
  } cases[] = {
      {"RLE8 runs and a literal", 8,
       std::string("\x04\x01\x00\x00\x00\x03\x02\x03\x01\x00\x01\x03\x00\x00\x02\x02\x00\x01", 18),
       {g, g, k, k, g, b, r, b, r, r, r, r}},
      {"RLE8 run past the edge", 8, std::string("\x09\x02\x00\x00\x01\x03\x00\x01", 8),
       {k, k, k, k, b, k, k, k, g, g, g, g}},
      {"RLE8 delta", 8, std::string("\x00\x02\x02\x01\x01\x03\x00\x01", 8),
       {k, k, k, k, k, k, b, k, k, k, k, k}},
      {"RLE8 without end code", 8, std::string("\x04\x01\x00\x00\x04\x02\x00\x00\x04\x03\x00\x00", 12),
       {b, b, b, b, g, g, g, g, r, r, r, r}},
      {"RLE4 runs alternate", 4, std::string("\x04\x12\x00\x00\x05\x30\x00\x00\x00\x03\x12\x30\x00\x01", 14),
       {r, g, b, k, b, k, b, k, r, g, r, g}},
  };
  for (const Case& c : cases) {
    std::string bmp = Bmp(4, 3, c.bits, {}, palette, c.bits == 8 ? 1 : 2);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeString(bmp + c.codes, image, error)) << c.what << ": " << error;
    EXPECT_EQ(image.pixels, c.pixels) << c.what;
  }
  // Data that ends inside the picture, before its end code.
  DecodedImage image;
  std::string error;
  const std::string head = Bmp(4, 3, 8, {}, palette, 1);
  for (const std::string& codes : {std::string("\x04\x01\x00\x00", 4), std::string("\x00\x05\x01\x02", 4),
                                   std::string("\x00\x02\x01", 3), std::string()}) {
    EXPECT_FALSE(DecodeString(head + codes, image, error)) << codes.size();
    EXPECT_EQ(error, "Truncated BMP pixel data\n");
  }
  // Run-length data is bottom-up only, at its own depth.
  EXPECT_FALSE(DecodeString(Bmp(4, -3, 8, {}, palette, 1) + "\x00\x01", image, error));
  EXPECT_FALSE(DecodeString(Bmp(4, 3, 4, {}, palette, 1) + "\x00\x01", image, error));
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Files written by ImageMagick, Pillow and jpegtran (tests/platform/data/
// pictures/README.md gives the command of each), compared pixel by pixel
// with what ImageMagick reads back from them ("convert FILE -depth 8 rgba:").
// Channels of fewer or more than 8 bits may differ by one: ImageMagick
// replicates the high bits of 5- and 6-bit channels and cuts 16-bit samples
// down, where this decoder rounds both to the nearest 8-bit value; JPEG
// decoders may differ by a little more.
TEST(ImageDecoder, FilesFromOtherPrograms) {
  struct Case {
    const char* file;
    int32_t width, height;
    int tolerance;
  } cases[] = {
      {"mask_rle8.bmp", 16, 12, 0},        {"palette_rle8.bmp", 9, 7, 0},
      {"palette_rle8_info.bmp", 9, 7, 0},  {"palette4.bmp", 9, 7, 0},
      {"mono.bmp", 9, 7, 0},               {"core24.bmp", 9, 7, 0},
      {"rgb565.bmp", 9, 7, 1},             {"rgb555.bmp", 9, 7, 1},
      {"argb32.bmp", 9, 7, 0},             {"pillow_rgb.bmp", 9, 7, 0},
      {"pillow_rgbx.bmp", 9, 7, 0},        {"pillow_palette.bmp", 9, 7, 0},
      {"rgb16_interlaced.png", 9, 7, 1},   {"rgba16_interlaced.png", 9, 7, 1},
      {"gray16_interlaced.png", 9, 7, 1},  {"graya16_interlaced.png", 9, 7, 1},
      {"rgb16_nogamma.png", 9, 7, 1},      {"pillow_gray16.png", 9, 7, 1},
      {"palette_trns.png", 9, 7, 0},       {"baseline.jpg", 16, 8, 2},
      {"progressive.jpg", 16, 8, 2},       {"arithmetic.jpg", 16, 8, 2},
      {"gray.jpg", 16, 8, 2},              {"cmyk.jpg", 16, 8, 2},
      {"pillow_cmyk.jpg", 16, 8, 2},
  };
  const std::string folder = std::string(TILVARAN_TEST_SOURCE_DIR) + "/tests/platform/data/pictures/";
  for (const Case& c : cases) {
    const std::string bytes = FileBytes(folder + c.file);
    const std::string rgba = FileBytes(folder + c.file + ".rgba");
    ASSERT_FALSE(bytes.empty()) << c.file;
    ASSERT_EQ(rgba.size(), static_cast<size_t>(c.width * c.height * 4)) << c.file;
    DecodedImage image;
    std::string error;
    if (!DecodeString(bytes, image, error)) {
      ADD_FAILURE() << c.file << ": " << error;
      continue;
    }
    ASSERT_EQ(image.width, c.width) << c.file;
    ASSERT_EQ(image.height, c.height) << c.file;
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
      const uint32_t p = image.pixels[i];
      const int got[4] = {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                          static_cast<int>(p & 0xFF), static_cast<int>(p >> 24)};
      for (int ch = 0; ch < 4; ++ch) {
        const int want = static_cast<uint8_t>(rgba[i * 4 + ch]);
        if (std::abs(got[ch] - want) > worst) {
          worst = std::abs(got[ch] - want);
          worstAt = i;
        }
      }
    }
    EXPECT_LE(worst, c.tolerance) << c.file << ": pixel " << worstAt % c.width << ","
                                  << worstAt / c.width << " is off by " << worst;
  }
}

// YCCK, the other four-ink layout, as libjpeg writes it with an Adobe marker.
TEST(ImageDecoder, YcckJpeg) {
  // Inverted inks (255: none): cyan 0, magenta 128, yellow 255, black 64 of
  // 255 give red 191, green 95, blue 0.
  const std::string bytes = JpegOf(8, 8, {255, 127, 0, 191}, JCS_CMYK, JCS_YCCK);
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(DecodeString(bytes, image, error)) << error;
  const uint32_t p = image.pixels[27];
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 191, 3);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 95, 3);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 0, 3);
}

// Every scan of a progressive JPEG is a pass over the whole picture. A file
// with more scans than the cap (99 from jpegtran, see the pictures' README)
// is refused as the decoder reaches the first one too many; one whose 300
// extra scans repeat its last refinement is refused at the first of them,
// which is damage, instead of after decoding them all.
TEST(ImageDecoder, JpegScansAreBounded) {
  const std::string folder = std::string(TILVARAN_TEST_SOURCE_DIR) + "/tests/platform/data/pictures/";
  DecodedImage image;
  std::string error;
  EXPECT_FALSE(DecodeString(FileBytes(folder + "many_scans.jpg"), image, error));
  EXPECT_EQ(error, "JPEG: more than 32 scans\n");
  EXPECT_TRUE(image.pixels.empty());

  const std::string progressive = FileBytes(folder + "progressive.jpg");
  ASSERT_EQ(progressive.substr(progressive.size() - 2), "\xFF\xD9");
  const size_t lastScan = progressive.rfind("\xFF\xDA");
  ASSERT_NE(lastScan, std::string::npos);
  const std::string scan = progressive.substr(lastScan, progressive.size() - 2 - lastScan);
  std::string extra = progressive.substr(0, progressive.size() - 2);
  for (int i = 0; i < 300; ++i) extra += scan;
  extra += "\xFF\xD9";
  error.clear();
  EXPECT_FALSE(DecodeString(extra, image, error));
  EXPECT_EQ(error, "JPEG: more than 32 scans\n");
  ASSERT_TRUE(DecodeString(progressive, image, error)) << error;
}

// Files of under 1 KB that libjpeg would spend hundreds of MiB on: its memory
// is charged to the content budget before it is spent, a file of too many
// scans is refused before any of it, and a refused decode costs little.
TEST(ImageDecoder, LibjpegsMemoryIsChargedBeforeItIsSpent) {
  using platform::ContentBudget;
  const std::string folder = std::string(TILVARAN_TEST_SOURCE_DIR) + "/tests/platform/data/pictures/";
  const std::string huge = FileBytes(folder + "huge_cmyk_progressive.jpg");
  const std::string scans = FileBytes(folder + "huge_gray_33_scans.jpg");
  ASSERT_LT(huge.size() + scans.size(), 2048u);
  const uint64_t pixels = uint64_t(8192) * 4096 * 4;
  // One coefficient block of 128 bytes per 8 x 8 pixels of each ink: two
  // inks of full size, two of a quarter (ImageMagick's 2x2,1x1,1x1,2x2).
  const uint64_t coefficients = uint64_t(8192) * 4096 / 64 * 128 * 5 / 2;
  const uint64_t base = ContentBudget::InUse();
  {
    ContentBudget::ResetPeak();
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeString(huge, image, error)) << error;
    EXPECT_EQ(image.width, 8192);
    EXPECT_GE(ContentBudget::Peak() - base, pixels + coefficients);
    EXPECT_EQ(ContentBudget::InUse() - base, pixels);
  }
  EXPECT_EQ(ContentBudget::InUse(), base);

  struct Case {
    const char* what;
    const std::string& bytes;
    uint64_t limit;
    const char* message;
  };
  const Case cases[] = {
      {"the pixels fit, the coefficients do not", huge, base + pixels + (16u << 20),
       "Decoding the picture of 8192 x 4096 pixels (1"},
      {"33 scans", scans, 0, "JPEG: more than 32 scans\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContentBudget::SetLimit(c.limit);
    DecodedImage image;
    std::string error;
    bool decoded = true;
    const long grown =
        test_support::PeakGrowthKb([&] { decoded = DecodeString(c.bytes, image, error); });
    ContentBudget::SetLimit(0);
    EXPECT_FALSE(decoded);
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    EXPECT_EQ(ContentBudget::InUse(), base);
    if (grown >= 0) {
      EXPECT_LT(grown, 32 * 1024) << "kB";
    }
  }
}

// libpng's working memory (two rows of the widest pixels, the row table and
// its inflater) is charged beside the picture, before the picture: a wide
// picture whose pixels fit and whose working memory does not is refused.
TEST(ImageDecoder, LibpngsWorkingMemoryIsCharged) {
  using platform::ContentBudget;
  DecodedImage wide;
  wide.width = 16000;
  wide.height = 4;
  wide.pixels.assign(static_cast<size_t>(wide.width) * wide.height, 0xFF336699u);
  const std::string path = "image_decoder_wide_test.png";
  std::string error;
  ASSERT_TRUE(platform::WritePng(path, wide, error)) << error;
  const std::string png = FileBytes(path);
  std::remove(path.c_str());
  ASSERT_FALSE(png.empty());
  const uint64_t pixels = uint64_t(16000) * 4 * 4;
  const uint64_t working = uint64_t(16000) * 8 * 3 + 4 * sizeof(void*) + (uint64_t(256) << 10);
  const uint64_t base = ContentBudget::InUse();
  {
    ContentBudget::ResetPeak();
    DecodedImage image;
    ASSERT_TRUE(DecodeString(png, image, error)) << error;
    EXPECT_EQ(image.pixels, wide.pixels);
    EXPECT_GE(ContentBudget::Peak() - base, pixels + working);
    EXPECT_EQ(ContentBudget::InUse() - base, pixels);
  }
  EXPECT_EQ(ContentBudget::InUse(), base);
  ContentBudget::SetLimit(base + pixels + working / 2);
  DecodedImage image;
  const bool decoded = DecodeString(png, image, error);
  ContentBudget::SetLimit(0);
  EXPECT_FALSE(decoded);
  EXPECT_EQ(error.rfind("Decoding the picture of 16000 x 4 pixels (", 0), 0u) << error;
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_EQ(ContentBudget::InUse(), base);
}

// Every failure is one log line of its own.
TEST(ImageDecoder, MessagesEndTheirLine) {
  const std::string png = FileBytes(std::string(TILVARAN_TEST_SOURCE_DIR) +
                                    "/tests/platform/data/pictures/rgb16_interlaced.png");
  const std::string jpeg = Jpeg(16, 16, 1, 2, 3);
  const std::string bmp = Bmp(2, 2, 8, {"ab", "cd"}, "", 5);
  for (const std::string& bytes :
       {std::string("GIF89a"), png.substr(0, png.size() / 2), png.substr(0, 40),
        jpeg.substr(0, jpeg.size() / 2), jpeg.substr(0, 30), bmp, bmp.substr(0, 30),
        Bmp(100000, 1, 24, {})}) {
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodeString(bytes, image, error));
    ASSERT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
  }
  DecodedImage image;
  std::string error;
  EXPECT_FALSE(ImageDecoder::DecodeFile("no/such/file.png", image, error));
  EXPECT_EQ(error, "File not found: no/such/file.png\n");
}

}  // namespace
