// The text data streams: the written layout, the tokenizer's rules (blanks,
// delimiters, quoting, escapes, CR LF) and the typed reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/GameException.h"
#include "engine/io/DataFileReader.h"
#include "engine/io/DataFileWriter.h"
#include "engine/io/TextDataReader.h"
#include "engine/io/TextDataWriter.h"
#include "tests/engine/io/TempDir.h"

namespace {

std::string Written(const TempDir& dir, const std::function<void(TextDataWriter&)>& write) {
  TextDataWriter writer;
  writer.Open(dir.Path("out.txt"));
  write(writer);
  writer.Close();
  return dir.Read("out.txt");
}

}  // namespace

TEST(TextDataWriter, WritesSeparatorsLineEndsAndValueForms) {
  TempDir dir;
  EXPECT_EQ(Written(dir,
                    [](TextDataWriter& w) {
                      w.WriteInt(5);
                      w.WriteString("ab");
                      w.NewLine(0);
                      w.WriteFloat(1.5f);
                      w.WriteUInt(42);
                    }),
            "5, \"ab\", \r\n1.500000, 0x0000002A");
  EXPECT_EQ(Written(dir,
                    [](TextDataWriter& w) {
                      w << int32_t{1} << int32_t{2} << LINE_END << int32_t{3} << LINE_END;
                    }),
            "1, 2, \r\n3");  // pending separator and line end at Close are dropped
  const struct {
    std::function<void(TextDataWriter&)> write;
    const char* text;
  } cases[] = {
      {[](TextDataWriter& w) { w.WriteUInt(42); }, "0x0000002A"},
      {[](TextDataWriter& w) { w.WriteByte(7); }, "0x07"},
      {[](TextDataWriter& w) { w.WriteInt(-12); }, "-12"},
      {[](TextDataWriter& w) { w.WriteFloat(0.1f); }, "0.100000"},
      {[](TextDataWriter& w) { w.WriteFloat(-1234567.0f); }, "-1234567.000000"},
      {[](TextDataWriter& w) { w.WriteIdentifier("Tiles_2"); }, "Tiles_2"},
      {[](TextDataWriter& w) { w.WriteString("a\"b\\c\td\ne\r\a\b\v\f"); },
       "\"a\\\"b\\\\c\\td\\ne\r\\a\\b\\v\\f\""},
      {[](TextDataWriter& w) { w.NewLine(3); w.WriteInt(1); }, "1"},
      {[](TextDataWriter& w) { w.AddPendingNewLines(2); w.WriteInt(1); }, "\r\n\r\n1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(dir, c.write), c.text);
}

TEST(TextDataReader, TokensAndTypedReads) {
  TempDir dir;
  using Read = std::function<std::string(TextDataReader&)>;
  auto integer = [](TextDataReader& r) { return std::to_string(r.ReadInt()); };
  auto unsignedInt = [](TextDataReader& r) { return std::to_string(r.ReadUInt()); };
  auto byte = [](TextDataReader& r) { return std::to_string(r.ReadByte()); };
  auto floating = [](TextDataReader& r) { return std::to_string(r.ReadFloat()); };
  auto string = [](TextDataReader& r) { return r.ReadString(); };
  auto identifier = [](TextDataReader& r) { return r.ReadIdentifier(); };
  const struct {
    const char* file;
    std::vector<Read> reads;
    std::vector<std::string> expected;  // a value, or the thrown text
  } cases[] = {
      {"12 , 7", {integer, integer}, {"12", "7"}},
      {"12 7", {integer}, {"ERROR: No delimiter found.\n"}},
      {",,5", {integer, integer, integer}, {"0", "0", "5"}},
      {"3.99, -3.99", {integer, integer}, {"3", "-3"}},
      {"0x7FFFFFFF,0xFFFFFFFF", {integer, integer}, {"2147483647", "-1"}},
      {"0xFFFFFFFF", {floating}, {std::to_string(4294967295.0f)}},
      {"1e5, 1.5e3", {integer, integer}, {"1", "1500"}},
      {"abc, 42", {string, string}, {"abc", "ERROR: Not a string value.\n"}},
      {"ab-c", {identifier}, {"ERROR: Invalide identifier character.\n"}},
      {"\"x\"", {identifier}, {"ERROR: Not a identifier value.\n"}},
      {"\"x\", \"y\"", {integer}, {"ERROR: Not a numeric value.\n"}},
      {"name", {floating}, {"ERROR: Not a floating point value.\n"}},
      {"4294967297, -4294967297, 99999999999.5", {integer, integer, integer},
       {"1", "-1", "1215752191"}},
      {"0x1FF, 300, -1", {byte, byte, unsignedInt}, {"255", "44", "4294967295"}},
      {"7, 2.5, 0x10", {floating, floating, floating},
       {std::to_string(7.0f), std::to_string(2.5f), std::to_string(16.0f)}},
      {"0X10, 12abc", {integer, integer}, {"0", "12"}},  // upper-case X stays plain
      {"[a, 5", {integer, integer}, {"ERROR: Not a numeric value.\n", "5"}},
      {"\"open", {string}, {"open"}},
      {"\"ab\\", {string}, {"ab\\"}},
      {"\"a,b c\nd\" , x", {string, identifier}, {"a,b c\nd", "x"}},
      {"\"\\q\\\"\\\\\"", {string}, {"q\"\\"}},
      {"1,\r\n2, \r\n\"x\"\r\n", {integer, integer, string}, {"1", "2", "x"}},
      {"\"cr\rinside\"", {string}, {"cr\rinside"}},
      {" \t\n 5", {integer}, {"5"}},
      {"", {integer, string}, {"0", "ERROR: Not a string value.\n"}},
      {".5, -.5e1", {floating, floating}, {std::to_string(0.5f), std::to_string(-5.0f)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    dir.Write("in.txt", c.file);
    TextDataReader reader;
    reader.Open(dir.Path("in.txt"));
    for (size_t i = 0; i < c.reads.size(); ++i) {
      std::string got;
      try {
        got = c.reads[i](reader);
      } catch (const GameTextException& e) {
        got = e.GetMessage();
      }
      EXPECT_EQ(got, c.expected[i]) << "read " << i;
    }
    reader.Close();
  }
}

TEST(TextDataReader, TokenKindsAndTheEndOfFile) {
  TempDir dir;
  dir.Write("in.txt", "5, 2.5, \"s\", id, 0x1F, [x, 9,");
  TextDataReader reader;
  reader.Open(dir.Path("in.txt"));
  std::string token;
  const struct {
    int32_t kind;
    const char* token;
  } expected[] = {{DATATOKEN_PLAIN, "5"},     {DATATOKEN_DECIMAL, "2.5"},
                  {DATATOKEN_STRING, "s"},    {DATATOKEN_IDENTIFIER, "id"},
                  {DATATOKEN_HEXADECIMAL, "0x1F"}, {DATATOKEN_LIST, ""},
                  {DATATOKEN_PLAIN, "9"}};
  for (const auto& e : expected) {
    EXPECT_EQ(reader.ReadToken(token), e.kind);
    EXPECT_EQ(token, e.token);
  }
  EXPECT_FALSE(reader.IsEOF());  // the last value had a comma after it
  EXPECT_EQ(reader.ReadToken(token), DATATOKEN_PLAIN);
  EXPECT_EQ(token, "");
  EXPECT_TRUE(reader.IsEOF());
  reader.Close();

  dir.Write("last.txt", "1, 2");
  TextDataReader last;
  last.Open(dir.Path("last.txt"));
  EXPECT_EQ(last.ReadInt(), 1);
  EXPECT_EQ(last.ReadInt(), 2);
  EXPECT_TRUE(last.IsEOF());  // no comma after the last value
  last.Close();
}

TEST(TextDataStream, EverythingTheWriterWritesReadsBack) {
  TempDir dir;
  const std::string tricky = "comma, \"quote\" back\\slash\ttab\nline\rcr \a\b\v\f end";
  {
    DataFileWriter writer(DATAFORMAT_TEXT);
    writer.Open(dir.Path("round.txt"));
    writer << int32_t{-2147483647 - 1} << uint32_t{0xDEADBEEF} << LINE_END << uint8_t{255}
           << 0.1f << tricky << std::string("") << LINE_END;
    writer.WriteIdentifier("_x9");
    writer.WriteFloat(-3.75f);
    writer.Close();
  }
  DataFileReader reader(DATAFORMAT_TEXT);
  reader.Open(dir.Path("round.txt"));
  int32_t i;
  uint32_t u;
  uint8_t b;
  float f;
  std::string s, empty;
  reader >> i >> u >> b >> f >> s >> empty;
  EXPECT_EQ(i, -2147483647 - 1);
  EXPECT_EQ(u, 0xDEADBEEFu);
  EXPECT_EQ(b, 255);
  EXPECT_EQ(f, 0.1f);
  EXPECT_EQ(s, tricky);
  EXPECT_EQ(empty, "");
  EXPECT_EQ(reader.ReadIdentifier(), "_x9");
  EXPECT_EQ(reader.ReadFloat(), -3.75f);
  EXPECT_TRUE(reader.IsEOF());
  reader.Close();
}

TEST(TextDataStream, ReadsFilesWithBareLineFeedsToo) {
  TempDir dir;
  dir.Write("lf.txt", "1, 2, \n3, \"a\"\n");
  DataFileReader reader(DATAFORMAT_TEXT);
  reader.Open(dir.Path("lf.txt"));
  EXPECT_EQ(reader.ReadInt(), 1);
  EXPECT_EQ(reader.ReadInt(), 2);
  EXPECT_EQ(reader.ReadInt(), 3);
  EXPECT_EQ(reader.ReadString(), "a");
  reader.Close();
}
