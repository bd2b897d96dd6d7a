// corelib::DataInputStream: lines and big-endian numbers.
#include "services/corelib/DataInputStream.h"
#include "services/corelib/Exception.h"

#include <gtest/gtest.h>

using namespace corelib;

namespace {

std::vector<std::string> Lines(const std::string& bytes) {
  DataInputStream in(static_cast<int32_t>(bytes.size()), bytes.data());
  std::vector<std::string> lines;
  for (;;) {
    try {
      lines.push_back(in.ReadLine().ToString());
    } catch (const EOFException&) {
      return lines;
    }
  }
}

TEST(DataInputStreamTest, LineEnds) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Lines("a\r\nb\n"), (V{"a", "b"}));
  EXPECT_EQ(Lines("\r\r"), (V{"", ""}));
  EXPECT_EQ(Lines("x\n\ny"), (V{"x", "", "y"}));
  EXPECT_EQ(Lines("a\rb\r\n\nc"), (V{"a", "b", "", "c"}));
  EXPECT_EQ(Lines(""), V{});
  EXPECT_EQ(Lines(std::string("n\0l\n", 4)), (V{std::string("n\0l", 3)}));
}

TEST(DataInputStreamTest, BigEndianNumbers) {
  const unsigned char bytes[] = {0xFF, 0x01, 0x02, 0x00, 0x00, 0x01, 0x02, 0x80, 0, 0, 0, 0, 0, 0,
                                 1,    0x00, 0x00, 0, 0,    0,    0,    0xF0, 0x3F, 7};
  DataInputStream in(sizeof bytes, bytes);
  EXPECT_EQ(in.ReadByte(), -1);
  EXPECT_EQ(in.ReadShort(), 0x0102);
  EXPECT_EQ(in.ReadInt(), 258);
  EXPECT_EQ(in.ReadLong(), static_cast<int64_t>(0x8000000000000001ull));
  EXPECT_EQ(in.ReadDouble(), 1.0);  // memory order
  EXPECT_TRUE(in.ReadBoolean());
  EXPECT_THROW(in.ReadByte(), EOFException);
  char buffer[4];
  EXPECT_EQ(in.Read(buffer, 0), 0);
  EXPECT_THROW(in.Read(buffer, 1), EOFException);
}

TEST(DataInputStreamTest, ShortReadsLeaveThePosition) {
  const unsigned char bytes[] = {1, 2, 3};
  DataInputStream in(3, bytes);
  EXPECT_THROW(in.ReadInt(), EOFException);
  EXPECT_EQ(in.Position(), 0);
  EXPECT_EQ(in.ReadShort(), 0x0102);
}

TEST(DataInputStreamTest, CopiesItsData) {
  std::string bytes = "line\n";
  DataInputStream in(static_cast<int32_t>(bytes.size()), bytes.data());
  bytes[0] = 'X';
  EXPECT_EQ(in.ReadLine().ToString(), "line");
}

}  // namespace
