// The picture decoders: BMP depths and orientations, PNG and JPEG through
// their libraries, and hostile files (huge sizes, truncation) refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "platform/ImageDecoder.h"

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
// given in file order and padded to 4 bytes.
std::string Bmp(int32_t width, int32_t height, uint16_t bits, const std::vector<std::string>& rows,
                const std::string& palette = "", uint32_t compression = 0,
                const std::string& masks = "") {
  size_t stride = ((static_cast<size_t>(width < 0 ? -width : width) * bits + 31) / 32) * 4;
  std::string pixels;
  for (std::string row : rows) {
    row.resize(stride, '\0');
    pixels += row;
  }
  uint32_t headerSize = 40;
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
  return s + masks + palette + pixels;
}

bool DecodeString(const std::string& bytes, DecodedImage& image, std::string& error) {
  return ImageDecoder::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image,
                              error);
}

std::string Jpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int x = 0; x < width; ++x) {
    row[x * 3] = r;
    row[x * 3 + 1] = g;
    row[x * 3 + 2] = b;
  }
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
  EXPECT_FALSE(DecodeString(Bmp(2, 2, 8, {"ab", "cd"}, "", 1), image, error));  // RLE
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
  EXPECT_EQ(error, "Unknown file format");
  EXPECT_FALSE(ImageDecoder::DecodeFile("no/such/file.png", image, error));
  EXPECT_FALSE(ImageDecoder::DecodeFile("../escape.png", image, error));
}

}  // namespace
