// Two music loops composed by program (pentatonic melodies over a chord
// cycle), rendered and encoded as Ogg Vorbis. Notes that ring past the end
// of the loop are folded back onto its start, so the loop is seamless.
#include <cmath>
#include <string>

#include "Audio.h"
#include "Gen.h"

namespace gen {
namespace {

struct Song {
  const char* file;
  double bpm;
  int bars;
  int root;          // MIDI note of the key
  const int* chords;  // scale degree offsets (semitones) of each bar's chord root
  int chordCount;
  uint32_t seed;
  bool bass;
};

void Render(const Song& s) {
  const int R = kMusicRate;
  double beat = 60.0 / s.bpm;
  double length = s.bars * 4 * beat;
  size_t n = static_cast<size_t>(length * R);
  Buffer b;
  Rng rng(s.seed);
  static const int penta[] = {0, 2, 4, 7, 9, 12, 14, 16};
  int last = 3;
  for (int bar = 0; bar < s.bars; ++bar) {
    int chord = s.chords[bar % s.chordCount];
    double t0 = bar * 4 * beat;
    // pad: a soft triad held for the bar
    const int triad[] = {0, 4, 7};
    bool minor = chord == 9 || chord == 2 || chord == 4;
    for (int k = 0; k < 3; ++k) {
      int note = s.root - 12 + chord + triad[k] - (minor && k == 1 ? 1 : 0);
      AddTone(b, R, t0, NoteHz(note), 4 * beat, kTriangle, 0.05, 0.4, 0.0);
      AddTone(b, R, t0, NoteHz(note) * 1.003, 4 * beat, kSine, 0.04, 0.5, 0.0);
    }
    if (s.bass) {
      for (int q = 0; q < 4; ++q)
        AddPluck(b, R, t0 + q * beat, NoteHz(s.root - 24 + chord + (q == 2 ? 7 : 0)), beat * 0.9, 0.22, false);
    }
    // melody: eighth-note grid, walking the pentatonic scale
    for (int e = 0; e < 8; ++e) {
      bool play = (e % 2 == 0) ? rng.Uniform() < 0.8f : rng.Uniform() < 0.35f;
      if (bar % 4 == 3 && e > 4) play = false;  // breathe at the end of a phrase
      if (!play) continue;
      int step = static_cast<int>(rng.Range(-2.0f, 2.99f));
      last = std::max(0, std::min(7, last + step));
      double t = t0 + e * beat / 2;
      double len = (e % 2 == 0 ? beat * 1.4 : beat * 0.7);
      AddPluck(b, R, t, NoteHz(s.root + 12 + penta[last]), len, 0.16, e == 0 && bar % 2 == 0);
    }
    // a light shaker on the beats of the game loop
    if (s.bass)
      for (int q = 0; q < 8; ++q) AddNoise(b, R, t0 + q * beat / 2, 0.05, q % 2 ? 0.03 : 0.05, 0.9, 0.002, 0.012, 17 + q);
  }
  // fold the tail back onto the start
  for (size_t i = n; i < b.size(); ++i) b[i - n] += b[i];
  b.resize(n);
  Normalize(b, 0.7f);
  WriteOgg(Out(std::string("music/") + s.file), b, R);
}

}  // namespace

void MakeMusic() {
  static const int menuChords[] = {0, 9, 5, 7, 0, 4, 5, 7};
  static const int gameChords[] = {0, 5, 9, 7, 0, 5, 2, 7};
  Render({"menu.ogg", 76, 24, 62, menuChords, 8, 5, false});
  Render({"game.ogg", 100, 40, 60, gameChords, 8, 9, true});
}

}  // namespace gen
