// The resource archive and the file loader: lookups without regard to case
// and separator, the archive hiding the disk, entry verification, errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "ResourceTestSupport.h"
#include "engine/app/GameException.h"
#include "engine/resources/Archive.h"
#include "platform/ContentBudget.h"
#include "tests/support/PeakResident.h"

using namespace resource_test;

namespace {

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const GameTextException& e) {
    return e.GetMessage();
  }
  return "";
}

std::string AsText(const ArchiveBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

TEST(Archive, FindsEntriesWithBackslashesAndAnyCase) {
  TempDir dir;
  WriteZip("game.dat", {{"properties/default.uprop", "<?xml?>", true},
                        {"images/Logo.png", "png bytes", false}});
  Archive archive("game.dat");
  EXPECT_FALSE(archive.IsOpen());
  EXPECT_TRUE(archive.LocateFile("PROPERTIES\\Default.uprop"));
  EXPECT_TRUE(archive.IsOpen());
  EXPECT_EQ(archive.GetCurrentFileInfo().name, "properties/default.uprop");
  EXPECT_EQ(archive.GetCurrentFileInfo().uncompressedSize, 7u);
  EXPECT_TRUE(archive.LocateFile("images/logo.PNG"));
  EXPECT_FALSE(archive.LocateFile("images/logo.jpg"));

  EXPECT_TRUE(archive.GoToFirstFile());
  EXPECT_EQ(archive.GetCurrentFileInfo().name, "properties/default.uprop");
  EXPECT_TRUE(archive.GoToNextFile());
  EXPECT_FALSE(archive.GoToNextFile());
  EXPECT_EQ(NormalizeArchivePath("a\\b\\c.txt"), "a/b/c.txt");
}

// Entries are found through the index the archive builds when it opens:
// as a scan of the directory would find them.
TEST(Archive, FindsEntriesAsADirectoryScanWould) {
  TempDir dir;
  const std::string longName = std::string(300, 'n') + ".txt";
  WriteZip("game.dat", {{"a/first.txt", "1", true},
                        {"a/Same.txt", "upper", true},
                        {"a/same.TXT", "lower", false},
                        {"b/third.txt", "3", true},
                        {longName, "long", true}});
  Archive archive("game.dat");
  ArchiveBuffer buffer;
  // Names that fold alike: the first in the directory.
  ASSERT_TRUE(archive.LocateFile("A\\SAME.txt"));
  EXPECT_EQ(archive.GetCurrentFileInfo().name, "a/Same.txt");
  archive.OpenCurrentFile();
  archive.ReadAll(buffer);
  EXPECT_EQ(AsText(buffer), "upper");
  // The walk goes on from the entry found.
  ASSERT_TRUE(archive.GoToNextFile());
  EXPECT_EQ(archive.GetCurrentFileInfo().name, "a/same.TXT");
  ASSERT_TRUE(archive.LocateFile("a/first.txt"));
  ASSERT_TRUE(archive.GoToNextFile());
  EXPECT_EQ(archive.GetCurrentFileInfo().name, "a/Same.txt");
  // Only ASCII letters fold; names of 256 bytes and more are in no entry.
  EXPECT_FALSE(archive.LocateFile("b/th\xC3\x8Frd.txt"));
  EXPECT_FALSE(archive.LocateFile(longName));
  EXPECT_FALSE(archive.LocateFile(std::string(255, 'n')));
  // Closed and opened again, the archive finds its entries as before.
  archive.Close();
  ASSERT_TRUE(archive.LocateFile("B/THIRD.TXT"));
  archive.OpenCurrentFile();
  archive.ReadAll(buffer);
  EXPECT_EQ(AsText(buffer), "3");
  // Another zip file under the same object: its own entries only.
  WriteZip("other.dat", {{"c/only.txt", "c", true}});
  archive.SetPath("other.dat");
  EXPECT_FALSE(archive.LocateFile("a/first.txt"));
  EXPECT_TRUE(archive.LocateFile("c/only.txt"));
}

TEST(Archive, ArchiveHidesDiskAndDiskServesTheRest) {
  TempDir dir;
  WriteZip("game.dat", {{"data/a.txt", "from archive", true}, {"data/empty.txt", "", true}});
  WriteFile("data/a.txt", "from disk");
  WriteFile("data/b.txt", "only on disk");
  WriteFile("data/zero.txt", "");
  WriteFile("Data/Mixed/Case.TXT", "case");
  Archive* archive = new Archive("game.dat");
  archive->AddRef();
  ArchiveBuffer buffer;
  ASSERT_TRUE(LoadFileData("DATA\\A.TXT", archive, buffer));
  EXPECT_EQ(AsText(buffer), "from archive");
  ASSERT_TRUE(LoadFileData("data\\a.txt", nullptr, buffer));
  EXPECT_EQ(AsText(buffer), "from disk");
  ASSERT_TRUE(LoadFileData("data/b.txt", archive, buffer));
  EXPECT_EQ(AsText(buffer), "only on disk");
  // An empty archive entry loads; an empty disk file counts as missing.
  ASSERT_TRUE(LoadFileData("data/empty.txt", archive, buffer));
  EXPECT_EQ(buffer.GetSize(), 0u);
  EXPECT_FALSE(LoadFileData("data/zero.txt", archive, buffer));
  EXPECT_FALSE(LoadFileData("data/missing.txt", archive, buffer));
  // Disk names: both separators, exact name first, then any letter case.
  ASSERT_TRUE(LoadFileData("data\\mixed\\case.txt", nullptr, buffer));
  EXPECT_EQ(AsText(buffer), "case");
  archive->Release();
}

// What an entry or a disk file holds is charged to the content budget while
// its buffer lives; one past the budget is refused before its bytes are read.
TEST(Archive, EntriesAndFilesAreChargedToTheContentBudget) {
  using platform::ContentBudget;
  TempDir dir;
  const std::string padded = "\x89PNG" + std::string((64u << 20) - 4, '\0');
  WriteZip("game.dat", {{"images/padded.png", padded, true}});
  WriteFile("images/loose.png", std::string(8u << 20, 'x'));
  Archive archive("game.dat");
  const uint64_t base = ContentBudget::InUse();
  {
    ArchiveBuffer entry;
    ASSERT_TRUE(LoadFileData("images/padded.png", &archive, entry));
    ArchiveBuffer loose;
    ASSERT_TRUE(LoadFileData("images/loose.png", nullptr, loose));
    EXPECT_EQ(ContentBudget::InUse() - base, (64u << 20) + (8u << 20));
    entry.Free();
    EXPECT_EQ(ContentBudget::InUse() - base, 8u << 20);
  }
  EXPECT_EQ(ContentBudget::InUse(), base);
  ContentBudget::SetLimit(base + (4u << 20));
  ArchiveBuffer buffer;
  std::string entryRefusal, fileRefusal;
  const long grown = test_support::PeakGrowthKb([&] {
    entryRefusal = MessageOf([&] { LoadFileData("images/padded.png", &archive, buffer); });
    fileRefusal = MessageOf([&] { LoadFileData("images/loose.png", nullptr, buffer); });
  });
  ContentBudget::SetLimit(0);
  EXPECT_EQ(entryRefusal.rfind("The entry images/padded.png of game.dat (64.0 MiB) does not fit", 0),
            0u)
      << entryRefusal;
  EXPECT_EQ(fileRefusal.rfind("The file images/loose.png (8.0 MiB) does not fit", 0), 0u)
      << fileRefusal;
  EXPECT_EQ(ContentBudget::InUse(), base);
  if (grown >= 0) {
    EXPECT_LT(grown, 24 * 1024) << "kB";
  }
}

// A FIFO or a device in the run folder is refused before any read.
TEST(Archive, DiskFilesThatAreNotRegularAreRefused) {
  TempDir dir;
  ASSERT_EQ(mkfifo("fifo.txt", 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", "zero.txt"), 0);
  ArchiveBuffer buffer;
  EXPECT_FALSE(LoadFileData("fifo.txt", nullptr, buffer));
  EXPECT_FALSE(LoadFileData("zero.txt", nullptr, buffer));
  EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST(Archive, RefusesAbsoluteAndParentPaths) {
  TempDir dir;
  WriteFile("inside.txt", "x");
  ArchiveBuffer buffer;
  for (const char* name : {"/etc/passwd", "\\etc\\passwd", "C:\\x.txt", "../inside.txt",
                           "a/../inside.txt", "..\\inside.txt", ""})
    EXPECT_FALSE(LoadFileData(name, nullptr, buffer)) << name;
  EXPECT_TRUE(LoadFileData("./inside.txt", nullptr, buffer));
}

TEST(Archive, TwoLoadsInARowCloseAndVerifyTheFirst) {
  TempDir dir;
  WriteZip("game.dat", {{"one.txt", std::string(5000, 'a'), true}, {"two.txt", "2", true}});
  Archive archive("game.dat");
  ArchiveBuffer first, second;
  ASSERT_TRUE(LoadFileData("one.txt", &archive, first));
  EXPECT_TRUE(archive.IsCurrentFileOpen());
  ASSERT_TRUE(LoadFileData("two.txt", &archive, second));
  EXPECT_EQ(first.GetSize(), 5000u);
  EXPECT_EQ(AsText(second), "2");
}

TEST(Archive, CorruptEntryFailsItsOwnLoad) {
  TempDir dir;
  WriteZip("game.dat", {{"good.txt", "good data", false}, {"bad.txt", "PAYLOAD-PAYLOAD", false}});
  // Damage the stored bytes of one entry: its CRC no longer matches.
  std::string bytes = ReadFile("game.dat");
  size_t at = bytes.find("PAYLOAD-PAYLOAD");
  ASSERT_NE(at, std::string::npos);
  bytes[at + 3] = 'X';
  WriteFile("game.dat", bytes);

  Archive archive("game.dat");
  ArchiveBuffer buffer;
  EXPECT_EQ(MessageOf([&] { LoadFileData("bad.txt", &archive, buffer); }),
            "Error uncompressing data from game.dat.\n");
  EXPECT_FALSE(archive.IsOpen());  // closed before the throw; reopens on demand
  ASSERT_TRUE(LoadFileData("good.txt", &archive, buffer));
  EXPECT_EQ(AsText(buffer), "good data");
}

TEST(Archive, HeaderSizeIsNotTrustedBeyondTheCap) {
  TempDir dir;
  WriteZip("game.dat", {{"big.txt", "tiny", false}});
  // Claim a huge uncompressed size in both headers.
  std::string bytes = ReadFile("game.dat");
  for (size_t at = bytes.find("PK\x03\x04"); at != std::string::npos;
       at = bytes.find("PK\x03\x04", at + 1)) {
    bytes[at + 22] = bytes[at + 23] = bytes[at + 24] = '\xff';
    bytes[at + 25] = '\x7f';
  }
  for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
       at = bytes.find("PK\x01\x02", at + 1)) {
    bytes[at + 24] = bytes[at + 25] = bytes[at + 26] = '\xff';
    bytes[at + 27] = '\x7f';
  }
  WriteFile("game.dat", bytes);
  Archive archive("game.dat");
  ArchiveBuffer buffer;
  EXPECT_EQ(MessageOf([&] { LoadFileData("big.txt", &archive, buffer); }),
            "Error uncompressing data from game.dat.\n");
}

TEST(Archive, ErrorTexts) {
  TempDir dir;
  Archive missing("nothere.dat");
  EXPECT_EQ(MessageOf([&] { missing.Open(); }), "Error opening archive: nothere.dat.\n");
  EXPECT_EQ(MessageOf([&] { missing.LocateFile("x"); }), "Error opening archive: nothere.dat.\n");

  WriteZip("game.dat", {{"a.txt", "a", true}});
  Archive archive("game.dat");
  EXPECT_EQ(MessageOf([&] { archive.OpenFile("Sub\\None.txt"); }),
            "Archive game.dat does not contain file Sub/None.txt.\n");
  ArchiveBuffer buffer;
  EXPECT_EQ(MessageOf([&] { archive.ReadAll(buffer); }),
            "Error uncompressing data from game.dat.\n");
  EXPECT_TRUE(archive.IsOpen());  // ReadAll without an entry keeps it open
  archive.OpenFile("A.TXT");
  EXPECT_EQ(archive.ReadByte(), 'a');
  EXPECT_TRUE(archive.IsEndOfFile());
  archive.Close();
  EXPECT_FALSE(archive.IsOpen());

  WriteFile("junk.dat", "this is not a zip file at all");
  Archive junk("junk.dat");
  EXPECT_EQ(MessageOf([&] { junk.Open(); }), "Error opening archive: junk.dat.\n");
}

}  // namespace
