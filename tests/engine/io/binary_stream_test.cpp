// The binary data streams: exact bytes, round trips, truncated files and the
// open/close rules, for the streams and the facades.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "engine/app/GameException.h"
#include "engine/io/BinaryDataReader.h"
#include "engine/io/BinaryDataWriter.h"
#include "engine/io/DataFileReader.h"
#include "engine/io/DataFileWriter.h"
#include "engine/io/TextDataReader.h"
#include "engine/io/TextDataWriter.h"
#include "tests/engine/io/TempDir.h"

namespace {

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string ThrownText(const std::function<void()>& f) {
  try {
    f();
  } catch (const GameTextException& e) {
    EXPECT_EQ(e.GetCode(), 0);
    return e.GetMessage();
  }
  return "<nothing thrown>";
}

// The bytes one write produces in a fresh binary file.
std::string BytesOf(const TempDir& dir, const std::function<void(DataWriter&)>& write) {
  BinaryDataWriter writer;
  writer.Open(dir.Path("one.bin"));
  write(writer);
  writer.Close();
  return dir.Read("one.bin");
}

const char kEnd[] = "ERROR: Unexpected end of file.\n";

}  // namespace

TEST(BinaryDataStream, ValuesHaveTheirExactBytes) {
  TempDir dir;
  const struct {
    const char* name;
    std::function<void(DataWriter&)> write;
    const char* hex;
  } cases[] = {
      {"int", [](DataWriter& w) { w.WriteInt(0x01020304); }, "01020304"},
      {"negative int", [](DataWriter& w) { w.WriteInt(-2); }, "FFFFFFFE"},
      {"uint", [](DataWriter& w) { w.WriteUInt(0xCAFEBABE); }, "CAFEBABE"},
      {"float", [](DataWriter& w) { w.WriteFloat(1.0f); }, "0000803F"},
      {"byte", [](DataWriter& w) { w.WriteByte(0xA5); }, "A5"},
      {"string", [](DataWriter& w) { w.WriteString("abc"); }, "00000003616263"},
      {"empty string", [](DataWriter& w) { w.WriteString(""); }, "00000000"},
      {"latin-1 string", [](DataWriter& w) { w.WriteString("\xE4\n"); }, "00000002E40A"},
      {"identifier", [](DataWriter& w) { w.WriteIdentifier("_a1"); }, "000000035F6131"},
      {"line ends", [](DataWriter& w) { w.NewLine(0); w << LINE_END; w.NewLine(5); }, ""},
      {"operators",
       [](DataWriter& w) { w << int32_t{1} << uint32_t{2} << uint8_t{3} << "x"; },
       "000000010000000203" "0000000178"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(BytesOf(dir, c.write)), c.hex) << c.name;
}

TEST(BinaryDataStream, RoundTripsThroughTheFacades) {
  TempDir dir;
  std::string path = dir.Path("settings.dat");
  std::string big(70000, 'z');
  {
    DataFileWriter writer(DATAFORMAT_BINARY);
    writer.Open(path);
    writer.stream->WriteUInt(0x82087641);  // a header straight through the inner stream
    writer << int32_t{-123456} << 3.25f << uint8_t{200} << std::string("Ann\0e", 5) << big;
    writer.WriteFloat(NAN);
    writer.WriteIdentifier("Classic");
    writer.Close();
  }
  DataFileReader reader(DATAFORMAT_BINARY);
  reader.Open(path);
  EXPECT_EQ(reader.GetFileName(), path);
  EXPECT_EQ(reader.stream->ReadUInt(), 0x82087641u);
  int32_t i = 0;
  float f = 0;
  uint8_t b = 0;
  std::string s, t;
  reader >> i >> f >> b >> s >> t;
  EXPECT_EQ(i, -123456);
  EXPECT_EQ(f, 3.25f);
  EXPECT_EQ(b, 200);
  EXPECT_EQ(s, std::string("Ann\0e", 5));
  EXPECT_EQ(t, big);
  EXPECT_TRUE(std::isnan(reader.ReadFloat()));
  EXPECT_FALSE(reader.IsEOF());
  EXPECT_EQ(reader.ReadIdentifier(), "Classic");
  EXPECT_TRUE(reader.IsEOF());
  reader.Close();
}

TEST(BinaryDataStream, FacadeWritesExactlyTheStreamsBytes) {
  TempDir dir;
  auto write = [](DataWriter& w) {
    w.WriteInt(7);
    w.WriteString("layout");
    w.NewLine(0);
    w.WriteFloat(-0.5f);
    w.WriteByte(1);
  };
  BinaryDataWriter plain;
  plain.Open(dir.Path("a"));
  write(plain);
  plain.Close();
  DataFileWriter facade(DATAFORMAT_BINARY);
  facade.Open(dir.Path("b"));
  write(facade);
  facade.Close();
  EXPECT_EQ(dir.Read("a"), dir.Read("b"));
  EXPECT_EQ(dir.Read("a").size(), 4u + 10u + 4u + 1u);
}

TEST(BinaryDataStream, EveryTruncationIsDetected) {
  TempDir dir;
  {
    BinaryDataWriter writer;
    writer.Open(dir.Path("full"));
    writer.WriteInt(42);
    writer.WriteString("tiles");
    writer.WriteFloat(2.0f);
    writer.WriteByte(9);
    writer.Close();
  }
  const std::string full = dir.Read("full");
  for (size_t length = 0; length < full.size(); ++length) {
    dir.Write("cut", full.substr(0, length));
    BinaryDataReader reader;
    reader.Open(dir.Path("cut"));
    std::string thrown = ThrownText([&] {
      reader.ReadInt();
      reader.ReadString();
      reader.ReadFloat();
      reader.ReadByte();
    });
    EXPECT_EQ(thrown, kEnd) << "cut at " << length;
    EXPECT_TRUE(reader.IsEOF());
  }
}

TEST(BinaryDataStream, HugeStringLengthsAreRejectedBeforeAllocating) {
  TempDir dir;
  const char* lengths[] = {"\x7F\xFF\xFF\xFF" "abc", "\xFF\xFF\xFF\xFF", "\x00\x00\x00\x04" "abc"};
  for (const char* bytes : lengths) {
    dir.Write("bad", std::string(bytes, 4 + std::strlen(bytes + 4)));
    BinaryDataReader reader;
    reader.Open(dir.Path("bad"));
    EXPECT_EQ(ThrownText([&] { reader.ReadString(); }), kEnd);
  }
  dir.Write("empty", "");
  BinaryDataReader reader;
  reader.Open(dir.Path("empty"));
  EXPECT_TRUE(reader.IsEOF());
  EXPECT_EQ(ThrownText([&] { reader.ReadInt(); }), kEnd);
}

TEST(DataStreams, OpenAndCloseRulesInBothForms) {
  TempDir dir;
  dir.Write("exists", "1");
  ASSERT_EQ(mkdir(dir.Path("folder").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.Path("zero").c_str()), 0);
  const std::string notClosed = "ERROR: File not closed.\n";
  const std::string cannotRead = "ERROR: Could not open file for reading.\n";
  const std::string cannotWrite = "ERROR: Could not open file for writing.\n";
  const std::string cannotClose = "ERROR: Could not close file.\n";
  for (int32_t format : {DATAFORMAT_TEXT, DATAFORMAT_BINARY}) {
    SCOPED_TRACE(format);
    {
      DataFileReader r(format);
      EXPECT_EQ(ThrownText([&] { r.Close(); }), cannotClose);
      EXPECT_EQ(ThrownText([&] { r.Open(dir.Path("missing")); }), cannotRead);
    }
    for (const char* other : {"folder", "fifo", "zero"}) {
      // Nothing writes into the FIFO: opening it for reading must not wait.
      DataFileReader r(format);
      EXPECT_EQ(ThrownText([&] { r.Open(dir.Path(other)); }), cannotRead) << other;
    }
    {
      DataFileReader r(format);
      r.Open(dir.Path("exists"));
      EXPECT_EQ(ThrownText([&] { r.Open(dir.Path("exists")); }), notClosed);
      r.Close();
      EXPECT_EQ(ThrownText([&] { r.Close(); }), cannotClose);
      EXPECT_EQ(ThrownText([&] { r.Open(dir.Path("exists")); }), notClosed);  // one file per stream
    }
    {
      DataFileReader leftOpen(format);  // the destructor closes it
      leftOpen.Open(dir.Path("exists"));
    }
    {
      DataFileWriter w(format);
      EXPECT_EQ(ThrownText([&] { w.Close(); }), cannotClose);
      EXPECT_EQ(ThrownText([&] { w.Open(dir.Path("no/such/folder/x")); }), cannotWrite);
    }
    {
      DataFileWriter w(format);
      EXPECT_EQ(ThrownText([&] { w.Open(dir.Path("folder")); }), cannotWrite);
    }
    {
      DataFileWriter w(format);
      w.Open(dir.Path("new"));
      EXPECT_EQ(ThrownText([&] { w.Open(dir.Path("new")); }), notClosed);
      w.WriteInt(1);
      EXPECT_EQ(ThrownText([&] { w.WriteIdentifier("9lives"); }), "ERROR: Not a identifier value.\n");
      EXPECT_EQ(ThrownText([&] { w.WriteIdentifier(""); }), "ERROR: Not a identifier value.\n");
      w.Close();
      EXPECT_EQ(ThrownText([&] { w.Close(); }), cannotClose);
      EXPECT_EQ(ThrownText([&] { w.Open(dir.Path("new")); }), notClosed);
      EXPECT_EQ(dir.Read("new"), format == DATAFORMAT_TEXT ? "1" : std::string("\0\0\0\1", 4));
    }
    DataFileReader none(9);
    EXPECT_EQ(none.stream, nullptr);
    EXPECT_EQ(ThrownText([&] { none.ReadInt(); }), cannotRead);
  }
}

TEST(DataStreams, AnUnclosedWriterLeavesTheOldFileAndBackslashesAreFolders) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.Path("savegames").c_str(), 0700), 0);
  const std::string windowsName = dir.Root() + "\\savegames\\Ann_classic.sav";
  {
    DataFileWriter w(DATAFORMAT_BINARY);
    w.Open(windowsName);
    w.WriteString("first");
    w.Close();
  }
  EXPECT_EQ(dir.Read("savegames/Ann_classic.sav"), std::string("\0\0\0\5first", 9));
  try {
    DataFileWriter w(DATAFORMAT_BINARY);
    w.Open(windowsName);
    w.WriteString("second, half written");
    throw GameTextException(0, "ERROR: something failed.\n");
  } catch (const GameTextException&) {
  }
  EXPECT_EQ(dir.Read("savegames/Ann_classic.sav"), std::string("\0\0\0\5first", 9));
  DataFileReader r(DATAFORMAT_BINARY);
  r.Open(windowsName);
  EXPECT_EQ(r.ReadString(), "first");
  r.Close();
}
