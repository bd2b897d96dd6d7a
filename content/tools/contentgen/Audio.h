// Small synthesizer of the content generator: voices, envelopes, mixing,
// WAV and Ogg Vorbis output.
#pragma once

#include <string>
#include <vector>

namespace gen {

constexpr int kSoundRate = 22050;
constexpr int kMusicRate = 44100;

using Buffer = std::vector<float>;

enum Wave { kSine, kTriangle, kSquare, kSaw, kNoise };

// Adds a note to buf starting at time t (seconds): frequency f, duration d,
// attack a and release r (exponential decay with the given decay time when
// decay > 0), amplitude amp.
void AddTone(Buffer& buf, int rate, double t, double f, double d, Wave w, double amp, double attack = 0.005,
             double decay = 0.0, double f1 = 0.0);
// A plucked note with a few harmonics (bell-like when bell is set).
void AddPluck(Buffer& buf, int rate, double t, double f, double d, double amp, bool bell = false);
// Band of noise, low-passed by a one-pole filter with coefficient k.
void AddNoise(Buffer& buf, int rate, double t, double d, double amp, double k, double attack = 0.002,
              double decay = 0.05, unsigned seed = 1);
void Normalize(Buffer& buf, float peak);
void WriteWav(const std::string& path, const Buffer& buf, int rate);
void WriteOgg(const std::string& path, const Buffer& buf, int rate);
double NoteHz(int midi);

}  // namespace gen
