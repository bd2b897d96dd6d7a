// An Ogg Vorbis sample whose last page understates its length, at a rate
// far above the mix's: 90 s at 192 kHz (33 MB decoded, more than the 32 MiB
// a sample may decode to) that converts to 8 MB for the 44.1 kHz mix. The
// decoding stops at the cap instead of running on through the whole stream,
// and the sample is refused as a bad file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../resources/ResourceTestSupport.h"
#include "platform/Sound.h"

using namespace platform;

TEST(OggSourceCap, ASampleThatDecodesPastTheCapIsRefused) {
  resource_test::TempDir dir;
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (dir.Path() + "/mixed.raw").c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  std::ifstream in(std::string(TILVARAN_TEST_SOURCE_DIR) + "/tests/engine/audio/data/fast_rate.ogg",
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string data = bytes.str();
  ASSERT_GT(data.size(), 100000u);
  ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
  FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, data.data(), FSOUND_LOADMEMORY, 0,
                                             static_cast<int32_t>(data.size()));
  EXPECT_EQ(sample, nullptr);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_FORMAT);
  FSOUND_Close();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}
