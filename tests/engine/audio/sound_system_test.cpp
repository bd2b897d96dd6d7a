// The sound system: a refused output, samples from the archive and the disk,
// playing with volumes, the music stream and its fade.
#include <gtest/gtest.h>
#include <malloc.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "../resources/ResourceTestSupport.h"
#include "HostileSounds.h"
#include "engine/app/Logger.h"
#include "engine/audio/SoundSystem.h"
#include "engine/resources/Archive.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceManager.h"
#include "platform/ContentBudget.h"
#include "platform/Sound.h"
#include "tests/support/PeakResident.h"

using namespace resource_test;

namespace {

// A short 16-bit mono PCM WAV file.
std::string Wav(int samples) {
  auto put16 = [](std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
  };
  std::string data;
  for (int i = 0; i < samples; ++i) put16(data, static_cast<uint32_t>((i % 50) * 400));
  std::string s = "RIFF";
  put32(s, static_cast<uint32_t>(36 + data.size()));
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, 1);
  put32(s, 22050);
  put32(s, 44100);
  put16(s, 2);
  put16(s, 16);
  s += "data";
  put32(s, static_cast<uint32_t>(data.size()));
  return s + data;
}

size_t LogSize() { return GetLogger()->GetText().size(); }
std::string LogSince(size_t mark) { return GetLogger()->GetText().substr(mark); }

// The one line of a sound the sound system refused: the error's text, the
// file and, after a colon, the reason.
testing::AssertionResult Refused(const std::string& log, const std::string& text,
                                 const std::string& name) {
  const std::string start = text + " " + name + ": ";
  if (log.rfind(start, 0) != 0 || log.size() < start.size() + 2 || log.back() != '\n' ||
      log.find('\n') != log.size() - 1) {
    return testing::AssertionFailure() << "not one line \"" << start << "<reason>\": " << log;
  }
  return testing::AssertionSuccess();
}

// The same for a music stream, after the line that it did not open.
testing::AssertionResult MusicRefused(const std::string& log, const std::string& text,
                                      const std::string& name) {
  const std::string opened = "ERROR: Can't open stream!\n";
  if (log.rfind(opened, 0) != 0) return testing::AssertionFailure() << "no \"" << opened << "\": " << log;
  return Refused(log.substr(opened.size()), text, name);
}

// Mixes into a file instead of a device, so sound really plays.
class AudibleSound : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir_.Path() + "/mixed.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
  }
  void TearDown() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  TempDir dir_;
};

TEST(SoundSystemOff, DummyOutputTurnsSoundOffAndNothingFails) {
  TempDir dir;
  WriteFile("sounds/click.wav", Wav(100));
  size_t mark = LogSize();
  SoundSystem sound(0x700, 44100, 32);
  EXPECT_FALSE(sound.IsAvailable());
  EXPECT_EQ(LogSince(mark),
            "Error initializing output device.\n"
            "ERROR: Audio is not available.\n"
            "Error initializing output device.\n");
  EXPECT_EQ(GetSoundSystem(), &sound);
  mark = LogSize();
  EXPECT_NE(sound.LoadSample(nullptr, "sounds/click.wav", 0, platform::FSOUND_NORMAL), 0);
  EXPECT_EQ(LogSince(mark),
            "This command failed because FSOUND_Init was not called sounds/click.wav\n");
  EXPECT_EQ(sound.PlaySample(0, 255), -1);
  EXPECT_FALSE(sound.OpenMusicStream("sounds/click.wav", 0));
  sound.SetSfxVolume(300);
  EXPECT_EQ(sound.GetSfxVolume(), 255);
  sound.SetMusicVolume(-4);
  EXPECT_EQ(sound.GetMusicVolume(), 0);
}

TEST(SoundSystemOff, GlobalPointerFollowsTheInstance) {
  {
    SoundSystem sound(0, 44100, 32);
    EXPECT_EQ(GetSoundSystem(), &sound);
  }
  EXPECT_EQ(GetSoundSystem(), nullptr);
}

TEST(SoundSystemOff, ErrorTexts) {
  EXPECT_STREQ(SoundSystem::ErrorText(0), "No errors");
  EXPECT_STREQ(SoundSystem::ErrorText(12), "Not enough memory ");
  EXPECT_STREQ(SoundSystem::ErrorText(18), "Required Mediaplayer codec is not installed");
  EXPECT_STREQ(SoundSystem::ErrorText(19), "Unknown error");
  EXPECT_STREQ(SoundSystem::ErrorText(-1), "Unknown error");
}

TEST_F(AudibleSound, SamplesFromArchiveAndDiskPlayWithVolumes) {
  WriteZip("game.dat", {{"sounds/a.wav", Wav(2000), true}, {"sounds/bad.wav", "RIFFjunk", true}});
  WriteFile("sounds/b.wav", Wav(2000));
  WriteFile("sounds/bad.wav", Wav(100));  // the archive entry does not decode
  Archive archive("game.dat");
  SoundSystem sound(0x601, 44100, 32);
  ASSERT_TRUE(sound.IsAvailable());
  EXPECT_EQ(platform::FSOUND_GetOutput(), platform::FSOUND_OUTPUT_WINMM);
  EXPECT_EQ(sound.LoadSample(&archive, "SOUNDS\\A.WAV", 0, platform::FSOUND_NORMAL), 0);
  EXPECT_EQ(sound.LoadSample(&archive, "sounds/b.wav", 1, platform::FSOUND_NORMAL), 0);
  EXPECT_EQ(sound.LoadSample(&archive, "sounds/bad.wav", 2, platform::FSOUND_NORMAL), 0);
  size_t mark = LogSize();
  EXPECT_NE(sound.LoadSample(&archive, "sounds/none.wav", 3, platform::FSOUND_NORMAL), 0);
  EXPECT_EQ(LogSince(mark), "File not found sounds/none.wav\n");

  int full = sound.PlaySample(0, 255);
  ASSERT_GE(full, 0);
  EXPECT_EQ(platform::FSOUND_GetVolume(full), 255);
  int half = sound.PlaySample(1, 128);
  ASSERT_GE(half, 0);
  EXPECT_NE(half, full);
  EXPECT_EQ(platform::FSOUND_GetVolume(half), 128);
  EXPECT_FALSE(platform::FSOUND_GetPaused(half));
  int loud = sound.PlaySample(2, 300);  // clamped to 255
  ASSERT_GE(loud, 0);
  EXPECT_EQ(platform::FSOUND_GetVolume(loud), 255);

  mark = LogSize();
  EXPECT_EQ(sound.PlaySample(3, 255), -1);
  EXPECT_EQ(sound.PlaySample(-1, 255), -1);
  EXPECT_EQ(LogSince(mark), "ERROR: Sample not found! (3)\nERROR: Sample not found! (-1)\n");
}

// A sample converted to the mixer's format (22050 Hz mono to 44100 Hz
// mono, 16 bits: the mix is mono, as every sound the game opens is) holds
// its converted samples and little more: not a second channel, nor the
// converter's work buffer, which is several times larger.
TEST_F(AudibleSound, LoadedSamplesKeepOnlyTheirConvertedSamples) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator does not count into mallinfo2";
#else
  WriteFile("sounds/long.wav", Wav(22050));
  SoundSystem sound(0, 44100, 32);
  ASSERT_TRUE(sound.IsAvailable());
  auto allocated = [] {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
  };
  const size_t before = allocated();
  ASSERT_EQ(sound.LoadSample(nullptr, "sounds/long.wav", 0, platform::FSOUND_NORMAL), 0);
  const size_t held = allocated() - before;
  const size_t converted = 44100 * 2;
  EXPECT_GE(held, converted);
  EXPECT_LT(held, converted + converted / 4);
  EXPECT_GE(sound.PlaySample(0, 255), 0);
#endif
}

TEST_F(AudibleSound, MusicStreamAndFade) {
  WriteFile("music/theme.wav", Wav(50000));
  SoundSystem sound(0, 44100, 32);
  ASSERT_TRUE(sound.IsAvailable());
  sound.SetMusicVolume(200);  // no stream: only stored
  size_t mark = LogSize();
  EXPECT_FALSE(sound.OpenMusicStream("music/none.ogg", 0));
  EXPECT_EQ(LogSince(mark), "ERROR: Can't open stream!\nFile not found music/none.ogg\n");
  EXPECT_FALSE(sound.IsMusicOpen());

  ASSERT_TRUE(sound.OpenMusicStream("MUSIC\\Theme.wav", platform::FSOUND_LOOP_NORMAL));
  EXPECT_FALSE(sound.OpenMusicStream("music/theme.wav", 0));  // one at a time
  int channel = sound.GetStreamChannel();
  sound.SetMusicVolume(200);
  EXPECT_NEAR(platform::FSOUND_GetVolume(channel), 200, 2);

  sound.FadeMusicTo(0.0f, 2.0f);
  for (int i = 0; i < 10; ++i) sound.UpdateFade(0.1f);
  EXPECT_NEAR(sound.GetFadeFactor(), 0.5f, 1e-4);
  EXPECT_NEAR(platform::FSOUND_GetVolume(channel), 100, 2);
  for (int i = 0; i < 15; ++i) sound.UpdateFade(0.1f);
  EXPECT_EQ(sound.GetFadeFactor(), 0.0f);
  EXPECT_EQ(platform::FSOUND_GetVolume(channel), 0);

  sound.FadeMusicTo(1.5f, 0.0f);  // clamped and applied at once
  EXPECT_EQ(sound.GetFadeFactor(), 1.0f);
  EXPECT_NEAR(platform::FSOUND_GetVolume(channel), 200, 2);
  sound.FadeMusicTo(0.25f, -1.0f);
  EXPECT_EQ(sound.GetFadeFactor(), 0.25f);

  EXPECT_TRUE(sound.StopMusic());
  EXPECT_FALSE(sound.IsMusicOpen());
  EXPECT_FALSE(sound.StopMusic());
  EXPECT_TRUE(sound.OpenMusicStream("music/theme.wav", 0));
}

std::string DataFile(const std::string& name) {
  return ReadFile(std::string(TILVARAN_TEST_SOURCE_DIR) + "/tests/engine/audio/data/" + name);
}

// WAV files whose description is impossible never reach the mixer (which
// divides by their channel count and block size): music and samples are
// refused like any unreadable file, and the sound system goes on. Files as
// sox writes them (WAV, AIFF, Ogg Vorbis) load and play, and so do two Ogg
// Vorbis streams interleaved by oggz-merge.
TEST_F(AudibleSound, ImpossibleWaveDescriptionsAreRefused) {
  const std::string good = DataFile("stereo16.wav");
  ASSERT_EQ(good.substr(12, 4), "fmt ");
  auto patched = [&](size_t at, const std::string& bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no channels (sox, patched)", DataFile("zero_channels.wav")},
      {"no rate", patched(24, std::string(4, '\0'))},
      {"no block size", patched(32, std::string(2, '\0'))},
      {"no sample size", patched(34, std::string(2, '\0'))},
      {"blocks smaller than a sample of each channel", patched(32, std::string("\x02\x00", 2))},
      {"12-bit samples", patched(34, std::string("\x0c\x00", 2))},
      {"data before any description", patched(12, "fmtX")},
      {"a short description", patched(16, std::string("\x08\x00\x00\x00", 4))},
  };
  SoundSystem sound(0, 44100, 32);
  ASSERT_TRUE(sound.IsAvailable());
  for (const auto& c : cases) {
    WriteFile("music/bad.wav", c.bytes);
    WriteFile("music/bad", c.bytes);
    WriteFile("sounds/bad.wav", c.bytes);
    WriteZip("game.dat", {{"sounds/bad.wav", c.bytes, true}});
    Archive archive("game.dat");
    for (const char* music : {"music/bad.wav", "music/bad"}) {
      size_t mark = LogSize();
      EXPECT_FALSE(sound.OpenMusicStream(music, platform::FSOUND_LOOP_NORMAL)) << c.what;
      EXPECT_TRUE(MusicRefused(LogSince(mark), "Unknown file format", music)) << c.what;
    }
    size_t mark = LogSize();
    EXPECT_NE(sound.LoadSample(&archive, "sounds/bad.wav", 0, platform::FSOUND_NORMAL), 0) << c.what;
    EXPECT_TRUE(Refused(LogSince(mark), "Unknown file format", "sounds/bad.wav")) << c.what;
  }
  for (const char* name : {"stereo16.wav", "extensible24.wav", "ulaw.wav", "mono16.aiff", "tone.ogg",
                           "interleaved.ogg"}) {
    WriteFile(std::string("music/") + name, DataFile(name));
    WriteFile(std::string("sounds/") + name, DataFile(name));
    EXPECT_EQ(sound.LoadSample(nullptr, std::string("sounds/") + name, 1, platform::FSOUND_NORMAL), 0)
        << name;
    ASSERT_TRUE(sound.OpenMusicStream(std::string("music/") + name, 0)) << name;
    EXPECT_TRUE(sound.StopMusic());
  }
  EXPECT_GE(sound.PlaySample(1, 255), 0);
}

// Files sox writes, made impossible or absurd in their headers (the data
// folder's README gives each command): the mixer would divide by zero, wrap
// its buffer size or decode an hour into memory. Each is refused with the
// usual message before the mixer sees it, and the sound system goes on.
TEST_F(AudibleSound, AbsurdSoundsAreRefusedBeforeTheMixer) {
  const struct {
    const char* file;
    bool musicPlays;  // music streams: its length costs nothing
  } cases[] = {
      {"second_fmt_zero_channels.wav", false},  // a later "fmt " with no channels
      {"zero_channels.aiff", false},
      {"one_hz.wav", false},
      {"two_ghz.wav", false},
      {"hour_silence.ogg", true},  // 318 MB once converted for the mix
  };
  SoundSystem sound(0, 44100, 32);
  ASSERT_TRUE(sound.IsAvailable());
  for (const auto& c : cases) {
    const std::string bytes = DataFile(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    const std::string name = std::string("sounds/") + c.file;
    WriteFile(name, bytes);
    WriteZip("game.dat", {{name, bytes, true}});
    Archive archive("game.dat");
    size_t mark = LogSize();
    EXPECT_NE(sound.LoadSample(&archive, name, 0, platform::FSOUND_NORMAL), 0) << c.file;
    EXPECT_TRUE(Refused(LogSince(mark), "Unknown file format", name)) << c.file;
    mark = LogSize();
    EXPECT_EQ(sound.OpenMusicStream(name, platform::FSOUND_LOOP_NORMAL), c.musicPlays) << c.file;
    if (c.musicPlays) {
      EXPECT_EQ(LogSince(mark), "") << c.file;
    } else {
      EXPECT_TRUE(MusicRefused(LogSince(mark), "Unknown file format", name)) << c.file;
    }
    sound.StopMusic();
  }
  WriteFile("sounds/good.wav", DataFile("stereo16.wav"));
  EXPECT_EQ(sound.LoadSample(nullptr, "sounds/good.wav", 0, platform::FSOUND_NORMAL), 0);
  EXPECT_GE(sound.PlaySample(0, 255), 0);
}

// A FIFO (which no one writes) and a link to an endless device in place of
// a sound are refused at once, without a read.
TEST_F(AudibleSound, FifoAndDeviceAreRefusedAtOnce) {
  ASSERT_EQ(mkfifo("sounds-fifo", 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", "sounds-zero"), 0);
  SoundSystem sound(0, 44100, 32);
  ASSERT_TRUE(sound.IsAvailable());
  for (const char* name : {"sounds-fifo", "sounds-zero"}) {
    size_t mark = LogSize();
    EXPECT_NE(sound.LoadSample(nullptr, name, 0, platform::FSOUND_NORMAL), 0) << name;
    EXPECT_EQ(LogSince(mark), std::string("Error loading file ") + name + ": not a regular file\n");
    mark = LogSize();
    EXPECT_FALSE(sound.OpenMusicStream(name, 0)) << name;
    EXPECT_EQ(LogSince(mark),
              std::string("ERROR: Can't open stream!\nError loading file ") + name + ": not a regular file\n");
  }
}

}  // namespace

// Sound files made by sox and oggenc and then patched (the data folder's
// README gives each command): a chained Ogg stream whose second link says
// 1 Hz (the mixer would decode it to 2.8 GB), an Ogg stream whose last page
// understates its length (decoded whole it is 35 MB), a 414-byte WAV whose
// data chunk claims 1.7 GB and an AIFF whose COMM chunk counts 16 million
// frames in 160 bytes. Each sample is refused with the usual message at
// once, from the archive and from disk, without taking memory for what it
// claims; the budget is back where it was.
TEST_F(AudibleSound, LyingSamplesAreRefusedWithinTheirBounds) {
  const struct {
    const char* file;
    bool musicPlays;  // music streams: the lengths cost nothing
  } cases[] = {
      {"chained_one_hz.ogg", false},
      {"lying_granule.ogg", true},
      {"huge_data_chunk.wav", true},
      {"overstated_frames.aiff", true},
  };
  SoundSystem sound(0, 44100, 32);
  ASSERT_TRUE(sound.IsAvailable());
  const uint64_t budget = platform::ContentBudget::InUse();
  for (const auto& c : cases) {
    const std::string bytes = DataFile(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    const std::string name = std::string("sounds/") + c.file;
    WriteFile(name, bytes);
    WriteZip("game.dat", {{name, bytes, true}});
    Archive archive("game.dat");
    const long grown = test_support::PeakGrowthKb([&] {
      for (Archive* from : {&archive, static_cast<Archive*>(nullptr)}) {
        size_t mark = LogSize();
        EXPECT_NE(sound.LoadSample(from, name, 0, platform::FSOUND_NORMAL), 0) << c.file;
        EXPECT_TRUE(Refused(LogSince(mark), "Unknown file format", name)) << c.file;
      }
    });
    // What the sample cap allows (32 MiB) and the file, with room for the
    // allocator; not what the header claims (the address sanitizer keeps
    // freed blocks aside, which a resident count would show).
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(grown, 96 * 1024) << c.file;
#else
    (void)grown;
#endif
    EXPECT_EQ(platform::ContentBudget::InUse(), budget) << c.file;
    size_t mark = LogSize();
    EXPECT_EQ(sound.OpenMusicStream(name, platform::FSOUND_LOOP_NORMAL), c.musicPlays) << c.file;
    if (c.musicPlays) {
      EXPECT_EQ(LogSince(mark), "") << c.file;
    } else {
      EXPECT_TRUE(MusicRefused(LogSince(mark), "Unknown file format", name)) << c.file;
    }
    sound.StopMusic();
  }
}

// A chained Ogg stream of two links (8 kHz mono, then 16 kHz stereo, as
// oggenc writes them, concatenated) is one sample: both links, each
// converted from its own format, 0.15 s at the mix's 44.1 kHz mono.
TEST_F(AudibleSound, ChainedOggSampleHoldsEveryLink) {
  WriteFile("sounds/chained.ogg", DataFile("chained.ogg"));
  SoundSystem sound(0, 44100, 32);
  ASSERT_TRUE(sound.IsAvailable());
  const uint64_t before = platform::ContentBudget::InUse();
  ASSERT_EQ(sound.LoadSample(nullptr, "sounds/chained.ogg", 0, platform::FSOUND_NORMAL), 0);
  const double seconds =
      static_cast<double>(platform::ContentBudget::InUse() - before) / (44100 * 2);
  EXPECT_NEAR(seconds, 0.15, 0.01);
  EXPECT_GE(sound.PlaySample(0, 255), 0);
  sound.Close();
  EXPECT_EQ(platform::ContentBudget::InUse(), before);
}

// A program that ends through exit with samples and music loaded (a fatal
// error ends it that way, with the sound system still standing) gives them
// back: the sanitizer build's leak check at the end of the child finds
// nothing.
TEST_F(AudibleSound, AnExitWithSoundsLoadedLeavesNothingBehind) {
  WriteFile("sounds/click.wav", Wav(2000));
  WriteFile("sounds/tone.ogg", DataFile("tone.ogg"));
  WriteFile("music/theme.wav", Wav(50000));
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* sound = new SoundSystem(0, 44100, 32);
    const bool loaded = sound->IsAvailable() &&
                        sound->LoadSample(nullptr, "sounds/click.wav", 0, platform::FSOUND_NORMAL) == 0 &&
                        sound->LoadSample(nullptr, "sounds/tone.ogg", 1, platform::FSOUND_NORMAL) == 0 &&
                        sound->OpenMusicStream("music/theme.wav", platform::FSOUND_LOOP_NORMAL);
    std::exit(loaded ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Four hundred sound resources naming one large sample, loaded the way the
// loading scene does: once the part of the content budget (made small here,
// 24 MiB) that sounds may take is spent, each further one is refused before
// it is decoded, as out of memory (not as a file it cannot read), and the
// reserve for the game's own needs (a quarter) is left untouched.
TEST_F(AudibleSound, SamplesPastTheContentBudgetAreRefusedAsOutOfMemory) {
  // 6 s at 22.05 kHz mono: 529,200 bytes once converted for the mix.
  WriteFile("sounds/big.wav", Wav(6 * 22050));
  struct Limit {
    Limit() { platform::ContentBudget::SetLimit(24 << 20); }
    ~Limit() { platform::ContentBudget::SetLimit(0); }
  } limit;
  class Manager : public ResourceManager {
   protected:
    void PostProgress(int32_t, int32_t) override {}
    void ShowWaitCursor() override {}
  };
  SoundSystem sound(0, 44100, 32);
  ASSERT_TRUE(sound.IsAvailable());
  const uint64_t before = platform::ContentBudget::InUse();
  platform::ContentBudget::ResetPeak();
  Manager manager;
  for (int i = 0; i < 400; ++i)
    manager.AddResource(new SoundResource("SOUND_" + std::to_string(i), 0, "sounds/big.wav"));
  const size_t mark = LogSize();
  while (!manager.IsLoadingDone()) manager.LoadStep();
  const uint64_t spare = (24 << 20) - platform::ContentBudget::Reserve();
  EXPECT_EQ(spare, uint64_t(18) << 20);
  const uint64_t fits = (spare - before) / 529200;
  std::string refused;
  for (uint64_t i = fits; i < 400; ++i) refused += "Not enough memory  sounds/big.wav\n";
  EXPECT_EQ(LogSince(mark), refused);
  EXPECT_LE(platform::ContentBudget::Peak(), spare);
  // From the archive alone the reason is the same, not the disk copy that
  // is missing.
  WriteZip("game.dat", {{"sounds/packed.wav", Wav(6 * 22050), true}});
  Archive archive("game.dat");
  const size_t packed = LogSize();
  EXPECT_NE(sound.LoadSample(&archive, "sounds/packed.wav", 400, platform::FSOUND_NORMAL), 0);
  EXPECT_EQ(LogSince(packed), "Not enough memory  sounds/packed.wav\n");
  EXPECT_GE(sound.PlaySample(GetSoundIndex("SOUND_0"), 255), 0);
  EXPECT_EQ(sound.PlaySample(GetSoundIndex("SOUND_399"), 255), -1);
}

// Files of the kinds that the mixer's other decoders would take (MIDI files
// without notes and with a thousand at once, which its synthesizer never
// finishes; a module; FLAC, MP3 and Opus, the last named .ogg), an Ogg
// Vorbis link followed by an Opus one (the decoder leaks what it read of the
// first), and chained Ogg Vorbis streams of 257, 3,000 and 30,000 tiny
// links (the decoder's open recurses once per link and keeps every link's
// headers), 300 with junk between them or hidden in the bodies of other
// pages (where the decoder, which seeks into a stream, finds them too): as
// music and as samples, from the archive and from disk, each
// is refused with the usual message before the mixer or the decoder opens
// it, at little cost, and the sound system plays on. 256 links still load,
// and the decoder's share of the budget is held while the music plays.
TEST_F(AudibleSound, SoundsOfOtherKindsAndLongChainsAreRefusedCheaply) {
  using hostile_sounds::OggChain;
  const std::string link = DataFile("tone.ogg");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.mid", hostile_sounds::Midi(0)},
      {"notes.mid", hostile_sounds::Midi(1000)},
      {"notes.ogg", hostile_sounds::Midi(1000)},
      {"tune.mod", hostile_sounds::Module()},
      {"tone.flac", DataFile("tone.flac")},
      {"tone.mp3", DataFile("tone.mp3")},
      {"opus_named.ogg", DataFile("opus_named.ogg")},
      {"vorbis_opus.ogg", DataFile("vorbis_opus.ogg")},
      {"links257.ogg", OggChain(link, 257)},
      {"links3000.ogg", OggChain(link, 3000)},
      {"links30000.ogg", OggChain(link, 30000)},
      {"links300_junk.ogg", OggChain(link, 300, "junk between links")},
      {"links300_nested.ogg", hostile_sounds::OggNested(link, OggChain(link, 300))},
  };
  ASSERT_EQ(cases[0].bytes.size(), 26u);
  SoundSystem sound(0, 44100, 32);
  ASSERT_TRUE(sound.IsAvailable());
  const uint64_t budget = platform::ContentBudget::InUse();
  for (const auto& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    const std::string name = std::string("media/") + c.name;
    WriteFile(name, c.bytes);
    // A sample file larger than a decoded sample may be is not read at all.
    const bool readable = c.bytes.size() <= (32u << 20);
    const std::string refused = readable ? "Unknown file format" : "Error loading file";
    WriteZip("game.dat", {{readable ? name : "media/other.ogg", readable ? c.bytes : link, true}});
    Archive archive("game.dat");
    const long grown = test_support::PeakGrowthKb([&] {
      for (Archive* from : {&archive, static_cast<Archive*>(nullptr)}) {
        size_t mark = LogSize();
        EXPECT_NE(sound.LoadSample(from, name, 0, platform::FSOUND_NORMAL), 0) << c.name;
        EXPECT_TRUE(Refused(LogSince(mark), refused, name)) << c.name;
      }
      size_t mark = LogSize();
      EXPECT_FALSE(sound.OpenMusicStream(name, platform::FSOUND_LOOP_NORMAL)) << c.name;
      EXPECT_TRUE(MusicRefused(LogSince(mark), "Unknown file format", name)) << c.name;
      sound.SetMusicVolume(128);
      sound.StopMusic();
    });
    std::cout << c.name << ": " << c.bytes.size() << " bytes, peak resident " << grown
              << " kB more" << std::endl;
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(grown, 64 * 1024) << c.name;
#endif
    EXPECT_EQ(platform::ContentBudget::InUse(), budget) << c.name;
  }
  // While it decodes, the sample holds the decoder's share for every link
  // as well as its own bytes.
  WriteFile("media/links256.ogg", OggChain(link, 256));
  platform::ContentBudget::ResetPeak();
  ASSERT_EQ(sound.LoadSample(nullptr, "media/links256.ogg", 0, platform::FSOUND_NORMAL), 0);
  EXPECT_GE(sound.PlaySample(0, 255), 0);
  const uint64_t sample = platform::ContentBudget::InUse() - budget;
  EXPECT_GT(platform::ContentBudget::Peak(), budget + sample + 256 * 64 * 1024);
  EXPECT_NEAR(static_cast<double>(sample) / (44100 * 2), 256 * 0.05, 0.5);
  ASSERT_TRUE(sound.OpenMusicStream("media/links256.ogg", platform::FSOUND_LOOP_NORMAL));
  sound.SetMusicVolume(128);
  EXPECT_GT(platform::ContentBudget::InUse(), budget + sample + 256 * 64 * 1024);
  EXPECT_TRUE(sound.StopMusic());
  EXPECT_EQ(platform::ContentBudget::InUse(), budget + sample);
}

// The bytes this process has read from files so far (the kernel's count).
uint64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  for (std::string line; std::getline(io, line);) {
    if (line.rfind("rchar: ", 0) == 0) return std::stoull(line.substr(7));
  }
  return 0;
}

// One judgement of a sound for samples and music: files as sox and oggenc
// write them, and Ogg files made hostile at run time (megabytes after the
// sound, a comment header of a million empty comments, an Opus stream
// first in its link with a Vorbis one beside it, a link of more streams
// than any file holds). Each plays as both a sample (from the archive and
// from disk) and music, or is refused as both with one line naming the file
// and the same reason; the checks and the decoders read little more of a
// file than its sound, what the budget lent comes back, the process grows
// little, and a good sample plays after them.
TEST_F(AudibleSound, EachSoundIsJudgedOnceForSampleAndMusic) {
  using namespace hostile_sounds;
  const std::string tone = DataFile("tone.ogg");
  const std::string opus = DataFile("opus_named.ogg");
  const struct {
    const char* name;
    std::string bytes;
    const char* refusal;  // null: it plays
  } cases[] = {
      {"bad_pages_after.ogg", OggWithTail(tone, 16 << 20, true), nullptr},
      {"zeros_after.ogg", OggWithTail(tone, 16 << 20, false), nullptr},
      {"opus_beside.ogg", OggMultiplexed(tone, opus), nullptr},
      {"streams512.ogg", OggManyStreams(tone, 512), nullptr},
      {"float32.wav", DataFile("float32.wav"), nullptr},
      {"empty_comments.ogg", OggEmptyComments(tone, 1000000), "more than 10000 Vorbis comments"},
      {"opus_first.ogg", OggMultiplexed(opus, tone), "first stream is not Vorbis"},
      {"streams513.ogg", OggManyStreams(tone, 513), "more than 512 Ogg streams"},
      {"codebook_entries.ogg", OggExtraCodebook(tone, 22, 1), "a Vorbis codebook of more than 65536 entries"},
      {"codebook_values.ogg", OggExtraCodebook(tone, 16, 127), "Vorbis codebooks of more than 16 MiB"},
      {"codebook_plays.ogg", OggExtraCodebook(tone, 12, 1), nullptr},
      {"ms_adpcm.wav", DataFile("ms_adpcm.wav"), "ADPCM"},
      {"ima_adpcm.wav", DataFile("ima_adpcm.wav"), "ADPCM"},
      {"float64.wav", DataFile("float64.wav"), "other than PCM, 32-bit float"},
      {"aifc_none.aifc", DataFile("aifc_none.aifc"), "AIFF-C"},
      {"aifc_float.aifc", DataFile("aifc_float.aifc"), "AIFF-C"},
      {"aiff24.aiff", DataFile("aiff24.aiff"), "other than 8 or 16 bits"},
  };
  SoundSystem sound(0, 44100, 32);
  ASSERT_TRUE(sound.IsAvailable());
  WriteFile("sounds/good.wav", DataFile("stereo16.wav"));
  ASSERT_EQ(sound.LoadSample(nullptr, "sounds/good.wav", 1, platform::FSOUND_NORMAL), 0);
  for (const auto& c : cases) {
    ASSERT_GT(c.bytes.size(), 100u) << c.name;
    const uint64_t budget = platform::ContentBudget::InUse();
    const std::string name = std::string("media/") + c.name;
    WriteFile(name, c.bytes);
    WriteZip("game.dat", {{name, c.bytes, false}});
    Archive archive("game.dat");
    platform::ContentBudget::ResetPeak();
    uint64_t read = 0;
    const long grown = test_support::PeakGrowthKb([&] {
      for (Archive* from : {&archive, static_cast<Archive*>(nullptr)}) {
        const uint64_t before = BytesRead();
        size_t mark = LogSize();
        EXPECT_EQ(sound.LoadSample(from, name, 0, platform::FSOUND_NORMAL) == 0, c.refusal == nullptr)
            << c.name;
        const std::string log = LogSince(mark);
        if (c.refusal == nullptr) {
          EXPECT_EQ(log, "") << c.name;
        } else {
          EXPECT_TRUE(Refused(log, "Unknown file format", name)) << c.name;
          EXPECT_NE(log.find(c.refusal), std::string::npos) << log;
        }
        if (from == nullptr) read += BytesRead() - before;
      }
      const uint64_t before = BytesRead();
      size_t mark = LogSize();
      EXPECT_EQ(sound.OpenMusicStream(name, platform::FSOUND_LOOP_NORMAL), c.refusal == nullptr)
          << c.name;
      sound.SetMusicVolume(128);
      read += BytesRead() - before;
      const std::string log = LogSince(mark);
      if (c.refusal == nullptr) {
        EXPECT_EQ(log, "") << c.name;
        EXPECT_TRUE(platform::FSOUND_IsPlaying(sound.GetStreamChannel())) << c.name;
      } else {
        EXPECT_TRUE(MusicRefused(log, "Unknown file format", name)) << c.name;
        EXPECT_NE(log.find(c.refusal), std::string::npos) << log;
      }
      sound.StopMusic();
    });
    // From disk, a sample's check and its decoding, then the music's check
    // and its opening.
    EXPECT_LT(read, 4 * std::min<uint64_t>(c.bytes.size(), platform::kMaxOggGap) + (8 << 20)) << c.name;
    // The archive's entry as read, the decoder's share and the sample.
    EXPECT_LT(platform::ContentBudget::Peak(), budget + c.bytes.size() + (4 << 20)) << c.name;
    if (c.refusal != nullptr) {
      EXPECT_EQ(platform::ContentBudget::InUse(), budget) << c.name;
    }
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(grown, 64 * 1024) << c.name;
#else
    (void)grown;
#endif
  }
  // Refused from the archive with no copy on disk: the archive's reason.
  WriteZip("game.dat", {{"media/packed.ogg", OggMultiplexed(opus, tone), false}});
  Archive archive("game.dat");
  const size_t mark = LogSize();
  EXPECT_NE(sound.LoadSample(&archive, "media/packed.ogg", 0, platform::FSOUND_NORMAL), 0);
  EXPECT_TRUE(Refused(LogSince(mark), "Unknown file format", "media/packed.ogg"));
  EXPECT_GE(sound.PlaySample(1, 255), 0);
}
