// The registry-file importer: the fixture in ANSI and UTF-16LE, line ends,
// the skipped forms, the overwrite flag, files that are not files, and the
// one write of an import.
#include "services/facade/ImportRegFile.h"

#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <fstream>
#include <sstream>

using platform::RegistryRoot;
using platform::RegistryStore;

namespace {

constexpr auto HKCU = RegistryRoot::CurrentUser;
const std::string kKey = "Software\\Kolvane\\games\\42\\kolvanegs";

std::string Fixture() {
  const char* root = std::getenv("TILVARAN_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/tests/services/facade/data/setup.reg",
                   std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The text in UTF-16, little- or big-endian, with or without the
// byte-order mark.
std::string Utf16(const std::string& narrow, bool bigEndian = false, bool mark = true) {
  std::string wide;
  if (mark) wide = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : narrow) {
    if (bigEndian) wide.push_back('\0');
    wide.push_back(c);
    if (!bigEndian) wide.push_back('\0');
  }
  return wide;
}

class ImportRegFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/import_reg_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    store_ = std::make_unique<RegistryStore>(dir_ + "/registry");
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string Text(RegistryRoot root, const std::string& key, const std::string& name) {
    std::string text;
    return store_->GetString(root, key, name, &text) ? text : "<missing>";
  }
  int64_t Dword(RegistryRoot root, const std::string& key, const std::string& name) {
    uint32_t v = 0;
    return store_->GetDword(root, key, name, &v) ? static_cast<int64_t>(v) : -1;
  }
  // Everything in the store as one text, for comparing two imports.
  std::string Dump() {
    std::string out;
    std::function<void(RegistryRoot, const std::string&)> walk = [&](RegistryRoot root,
                                                                      const std::string& key) {
      for (const auto& name : store_->ValueNames(root, key)) {
        platform::RegistryValue v;
        store_->GetValue(root, key, name, &v);
        out += key + "|" + name + "|" + std::to_string(v.type) + "|" + v.data + "\n";
      }
      for (const auto& sub : store_->SubKeyNames(root, key)) walk(root, key.empty() ? sub : key + "\\" + sub);
    };
    walk(HKCU, "");
    walk(RegistryRoot::LocalMachine, "");
    return out;
  }

  std::string dir_;
  std::unique_ptr<RegistryStore> store_;
};

TEST_F(ImportRegFileTest, FixtureValues) {
  ImportRegData(Fixture(), 1, *store_);
  EXPECT_EQ(Dword(HKCU, kKey, "adinterval"), 60);
  EXPECT_EQ(Dword(HKCU, kKey, "big"), 0xFFFFFFFFu);
  EXPECT_EQ(Text(HKCU, kKey, "debugurl"), "http://127.0.0.1/debug");
  EXPECT_EQ(Text(HKCU, kKey, "path"), "C:\\\\Games\\\\X");  // both backslashes kept
  // Stored without a terminating NUL, as the byte count of the text.
  platform::RegistryValue raw;
  ASSERT_TRUE(store_->GetValue(HKCU, kKey, "debugurl", &raw));
  EXPECT_EQ(raw.data.size(), std::string("http://127.0.0.1/debug").size());
  // Skipped forms.
  EXPECT_FALSE(store_->ValueExists(HKCU, kKey, ""));  // @= default value
  EXPECT_FALSE(store_->ValueExists(HKCU, kKey, "blob"));
  EXPECT_FALSE(store_->ValueExists(HKCU, kKey, "expand"));
  EXPECT_FALSE(store_->ValueExists(HKCU, kKey, "indented"));
  EXPECT_FALSE(store_->ValueExists(HKCU, "", "orphan"));
  EXPECT_FALSE(store_->KeyExists(HKCU, "Software\\X"));
  // A deletion section is an unrecognised line: the key stays open.
  EXPECT_EQ(Text(HKCU, kKey, "stillopen"), "written to the open key");
  EXPECT_FALSE(store_->KeyExists(HKCU, "Software\\Gone"));
  EXPECT_EQ(Dword(RegistryRoot::LocalMachine, "Software\\Kolvane", "machine"), 1);
  EXPECT_EQ(Text(HKCU, "", "atroot"), "yes");
  // The last line has no line end and still counts.
  EXPECT_EQ(Text(HKCU, kKey + "\\ads\\7", "gameids"), "42,43");
}

TEST_F(ImportRegFileTest, Utf16InEitherOrderWithOrWithoutMarkAndAnsiGiveTheSameValues) {
  const std::string ansi = Fixture();
  EXPECT_TRUE(ImportRegData(ansi, 1, *store_));
  const std::string fromAnsi = Dump();
  ASSERT_FALSE(fromAnsi.empty());
  int n = 0;
  for (bool bigEndian : {false, true}) {
    for (bool mark : {true, false}) {
      SCOPED_TRACE(std::string(bigEndian ? "big" : "little") + (mark ? " with" : " without"));
      store_ = std::make_unique<RegistryStore>(dir_ + "/registry16_" + std::to_string(n++));
      EXPECT_TRUE(ImportRegData(Utf16(ansi, bigEndian, mark), 1, *store_));
      EXPECT_EQ(Dump(), fromAnsi);
    }
  }
}

TEST_F(ImportRegFileTest, ZeroBytesThatAreNoUtf16AreRefusedWithALogLine) {
  // Zero bytes at both even and odd places, and a binary file.
  std::string mixed = Utf16("[HKEY_CURRENT_USER\\K]\r\n\"a\"=\"1\"\r\n", false, false);
  mixed[1] = 'x';
  mixed[4] = '\0';
  EXPECT_FALSE(ImportRegData(mixed, 1, *store_));
  EXPECT_FALSE(ImportRegData(std::string("\0\0\0\0\x01\x02", 6), 1, *store_));
  EXPECT_FALSE(store_->KeyExists(HKCU, "K"));
  std::ofstream(dir_ + "/setup.reg", std::ios::binary) << mixed;
  testing::internal::CaptureStderr();
  ImportRegFileFrom(dir_, "setup.reg", 1, *store_);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("setup.reg: not imported (neither ANSI nor UTF-16 text)"), std::string::npos)
      << said;
  EXPECT_FALSE(store_->KeyExists(HKCU, "K"));
}

TEST_F(ImportRegFileTest, LineEndsOfAllKinds) {
  for (const char* end : {"\n", "\r", "\r\n"}) {
    store_ = std::make_unique<RegistryStore>(dir_ + "/registry" + std::to_string(std::string(end).size()) +
                                             (end[0] == '\r' ? "r" : "n"));
    const std::string e = end;
    ImportRegData("[HKEY_CURRENT_USER\\K]" + e + "\"a\"=\"1\"" + e + e + "\"b\"=dword:2" + e, 1, *store_);
    EXPECT_EQ(Text(HKCU, "K", "a"), "1") << int(end[0]);
    EXPECT_EQ(Dword(HKCU, "K", "b"), 2) << int(end[0]);
  }
}

TEST_F(ImportRegFileTest, OverwriteZeroKeepsExistingValues) {
  ASSERT_TRUE(store_->SetString(HKCU, kKey, "debugurl", "http://kept/"));
  ImportRegData(Fixture(), 0, *store_);
  EXPECT_EQ(Text(HKCU, kKey, "debugurl"), "http://kept/");
  EXPECT_EQ(Dword(HKCU, kKey, "adinterval"), 60);  // missing before: written
  ImportRegData(Fixture(), 1, *store_);
  EXPECT_EQ(Text(HKCU, kKey, "debugurl"), "http://127.0.0.1/debug");
}

TEST_F(ImportRegFileTest, OddValueLines) {
  ImportRegData(
      "[HKEY_CURRENT_USER\\K]\n"
      "\"=\"x\"\n"            // "= at position 0: skipped
      "\"q\"=\"\n"            // a lone quote: the empty text
      "\"n\"=dword: -10\n"    // strtol rules: blanks and a sign
      "\"h\"=dword:12zz\n"    // stops at the first non-digit
      "\"e\"=\"a\"=\"b\"\n"   // the first "= counts
      "\"d\"=-\n"             // deletion form: skipped
      "\"top\"=dword:80000000\n"  // every 32-bit value as it stands
      "\"all\"=dword:ffffffff\n"
      "\"wide\"=dword:1ffffffff\n",  // wider: clamped as strtol clamps
      1, *store_);
  EXPECT_EQ(Text(HKCU, "K", "q"), "");
  EXPECT_EQ(Dword(HKCU, "K", "n"), 0xFFFFFFF0u);
  EXPECT_EQ(Dword(HKCU, "K", "h"), 0x12);
  EXPECT_EQ(Text(HKCU, "K", "e"), "a\"=\"b");
  EXPECT_FALSE(store_->ValueExists(HKCU, "K", "d"));
  EXPECT_EQ(Dword(HKCU, "K", "top"), 0x80000000u);
  EXPECT_EQ(Dword(HKCU, "K", "all"), 0xFFFFFFFFu);
  EXPECT_EQ(Dword(HKCU, "K", "wide"), 0x7FFFFFFFu);
  EXPECT_EQ(store_->ValueNames(HKCU, "K").size(), 7u);
}

TEST_F(ImportRegFileTest, DwordsKeepTheir32BitsAndClampBeyondThem) {
  // Every value that fits 32 bits, unsigned or signed, keeps its bits;
  // beyond both ranges a value clamps as strtol clamps a 32-bit long.
  const struct {
    const char* text;
    uint32_t stored;
  } cases[] = {
      {"0000003c", 60},
      {"ffffffff", 0xFFFFFFFFu},
      {"80000000", 0x80000000u},
      {"-1", 0xFFFFFFFFu},
      {"-80000000", 0x80000000u},
      {"", 0},                              // no digit: strtol's 0
      {"zz", 0},
      {"100000000", 0x7FFFFFFFu},           // 33 bits
      {"ffffffffff", 0x7FFFFFFFu},          // 10 digits
      {"-80000001", 0x80000000u},
      {"-100000000", 0x80000000u},
      {"ffffffffffffffffffff", 0x7FFFFFFFu},  // past 64 bits too
      {"-ffffffffffffffffffff", 0x80000000u},
  };
  std::string file = "[HKEY_CURRENT_USER\\K]\n";
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    file += "\"v" + std::to_string(i) + "\"=dword:" + cases[i].text + "\n";
  ImportRegData(file, 1, *store_);
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    SCOPED_TRACE(cases[i].text);
    EXPECT_EQ(Dword(HKCU, "K", "v" + std::to_string(i)), static_cast<int64_t>(cases[i].stored));
  }
}

TEST_F(ImportRegFileTest, FilesFromTheFolder) {
  std::ofstream(dir_ + "/setup.reg", std::ios::binary) << Fixture();
  ImportRegFileFrom(dir_, "setup.reg", 1, *store_);
  EXPECT_EQ(Dword(HKCU, kKey, "adinterval"), 60);
  // Missing files, folders and names with a path do nothing.
  RegistryStore other(dir_ + "/other");
  ImportRegFileFrom(dir_, "absent.reg", 1, other);
  ImportRegFileFrom(dir_ + "/..", "setup.reg", 1, other);
  ImportRegFileFrom("/", std::string(dir_.substr(1) + "/setup.reg").c_str(), 1, other);
  std::system(("mkdir '" + dir_ + "/folder.reg'").c_str());
  ImportRegFileFrom(dir_, "folder.reg", 1, other);
  EXPECT_TRUE(other.SubKeyNames(HKCU, "").empty());
  // A file over 1 MiB is not read.
  std::ofstream(dir_ + "/huge.reg", std::ios::binary)
      << "[HKEY_CURRENT_USER\\Huge]\r\n\"a\"=\"b\"\r\n" << std::string((1 << 20), ';');
  ImportRegFileFrom(dir_, "huge.reg", 1, other);
  EXPECT_FALSE(other.KeyExists(HKCU, "Huge"));
}

TEST_F(ImportRegFileTest, UnchangedFileWritesNothing) {
  std::ofstream(dir_ + "/setup.reg", std::ios::binary) << Fixture();
  ImportRegFileFrom(dir_, "setup.reg", 1, *store_);
  // Every write replaces the store file; a hard link keeps this one, so its
  // inode number stays taken.
  const std::string registry = dir_ + "/registry";
  ASSERT_EQ(link(registry.c_str(), (dir_ + "/witness").c_str()), 0);
  auto rewritten = [&] {
    struct stat now;
    struct stat then;
    return stat(registry.c_str(), &now) != 0 || stat((dir_ + "/witness").c_str(), &then) != 0 ||
           now.st_ino != then.st_ino;
  };
  // The next start-up imports the same file again.
  RegistryStore again(registry);
  ImportRegFileFrom(dir_, "setup.reg", 1, again);
  EXPECT_FALSE(rewritten());
  std::ofstream(dir_ + "/setup.reg", std::ios::app) << "\r\n[HKEY_CURRENT_USER\\New]\r\n\"v\"=dword:1\r\n";
  ImportRegFileFrom(dir_, "setup.reg", 1, again);
  EXPECT_TRUE(rewritten());
}

TEST_F(ImportRegFileTest, FifoIsRefusedWithALogLine) {
  ASSERT_EQ(mkfifo((dir_ + "/setup.reg").c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  auto import = std::async(std::launch::async, [&] { ImportRegFileFrom(dir_, "setup.reg", 1, *store_); });
  const bool prompt = import.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
  if (!prompt) close(open((dir_ + "/setup.reg").c_str(), O_WRONLY | O_NONBLOCK));  // let it end
  import.get();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(prompt);
  EXPECT_NE(log.find(dir_ + "/setup.reg: not imported (not a regular file)"), std::string::npos) << log;
  EXPECT_TRUE(store_->SubKeyNames(HKCU, "").empty());
  // A missing file is the normal case: not a word.
  testing::internal::CaptureStderr();
  ImportRegFileFrom(dir_, "absent.reg", 1, *store_);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ImportRegFileTest, ProgramFolderIsTheRunFolder) {
  std::ofstream(dir_ + "/setup.reg", std::ios::binary) << "[HKEY_CURRENT_USER\\RunDirTest]\n\"v\"=dword:5\n";
  RegistryStore& global = RegistryStore::Instance();
  const std::string oldPath = global.Path();
  global.Open(dir_ + "/global-registry");
  setenv("TILVARAN_DATA", dir_.c_str(), 1);
  ImportRegFile("setup.reg", 1);
  unsetenv("TILVARAN_DATA");
  uint32_t v = 0;
  EXPECT_TRUE(global.GetDword(HKCU, "RunDirTest", "v", &v));
  EXPECT_EQ(v, 5u);
  global.Open(oldPath);
}

}  // namespace
