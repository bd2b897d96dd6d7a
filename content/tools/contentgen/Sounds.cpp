// Sound effects, synthesized: 16-bit mono WAV at 22.05 kHz.
#include <functional>
#include <string>

#include "Audio.h"
#include "Gen.h"

namespace gen {
namespace {

const int R = kSoundRate;

void Save(const std::string& name, Buffer b, float peak = 0.8f) {
  Normalize(b, peak);
  WriteWav(Out("sounds/" + name + ".wav"), b, R);
}

// The sound of two tiles knocking together.
void Clack(Buffer& b, double t, double pitch, double amp) {
  AddNoise(b, R, t, 0.05, amp, 0.55, 0.0005, 0.008, 7);
  AddTone(b, R, t, pitch, 0.06, kSine, amp * 0.6, 0.0005, 0.012);
  AddTone(b, R, t, pitch * 2.3, 0.04, kSine, amp * 0.3, 0.0005, 0.006);
}

void Arp(Buffer& b, double t, const int* notes, int n, double step, double len, double amp, bool bell) {
  for (int i = 0; i < n; ++i) AddPluck(b, R, t + i * step, NoteHz(notes[i]), len, amp, bell);
}

}  // namespace

void MakeSounds() {
  Buffer b;
  // short interface sounds
  b = {}; AddNoise(b, R, 0, 0.02, 0.6, 0.7, 0.0005, 0.004, 3); AddTone(b, R, 0, 2400, 0.015, kSine, 0.3, 0.0005, 0.004);
  Save("name_keyclick", b, 0.5f);
  b = {}; Clack(b, 0, 1800, 1.0); Save("tile_select", b, 0.7f);
  b = {}; AddTone(b, R, 0, 520, 0.09, kTriangle, 0.8, 0.002, 0.04, 380); Save("tile_deselect", b, 0.55f);
  b = {}; Clack(b, 0, 1500, 1.0); Clack(b, 0.06, 1700, 0.9);
  { const int n[] = {84, 88, 91}; Arp(b, 0.08, n, 3, 0.045, 0.35, 0.35, true); }
  Save("tile_combination", b, 0.75f);
  b = {}; { const int n[] = {88, 91, 96, 100}; Arp(b, 0, n, 4, 0.06, 0.3, 0.5, true); } Save("hint", b, 0.6f);
  b = {}; AddTone(b, R, 0, 160, 0.18, kSaw, 0.7, 0.005, 0.0); AddTone(b, R, 0.2, 130, 0.22, kSaw, 0.7, 0.005, 0.0);
  Save("no_moves", b, 0.5f);
  b = {};
  for (int i = 0; i < 12; ++i) Clack(b, i * 0.045 + (i % 3) * 0.006, 1200 + (i * 337) % 900, 0.6 + 0.4 * ((i * 7) % 5) / 5.0);
  Save("shuffle", b, 0.7f);
  b = {}; AddTone(b, R, 0, 1400, 0.035, kSine, 1.0, 0.001, 0.008); AddNoise(b, R, 0, 0.02, 0.3, 0.8, 0.0005, 0.004, 9);
  Save("button_click", b, 0.6f);
  b = {}; AddTone(b, R, 0, 1800, 0.04, kSine, 1.0, 0.001, 0.01); AddTone(b, R, 0, 900, 0.04, kTriangle, 0.4, 0.001, 0.01);
  Save("time_tick", b, 0.6f);
  b = {}; AddPluck(b, R, 0, NoteHz(81), 0.15, 0.6, false); Save("volume_slider", b, 0.7f);
  b = {}; AddPluck(b, R, 0, NoteHz(79), 0.12, 0.6, false); Save("select", b, 0.6f);
  b = {}; { const int n[] = {76, 83}; Arp(b, 0, n, 2, 0.14, 0.5, 0.6, true); } Save("name_enter", b, 0.7f);
  b = {}; AddNoise(b, R, 0, 0.32, 0.8, 0.08, 0.08, 0.1, 5); AddTone(b, R, 0, 700, 0.3, kSine, 0.12, 0.05, 0.1, 300);
  Save("menu_into_screen", b, 0.5f);
  b = {}; AddNoise(b, R, 0, 0.32, 0.8, 0.08, 0.08, 0.1, 6); AddTone(b, R, 0, 300, 0.3, kSine, 0.12, 0.05, 0.1, 700);
  Save("menu_off_screen", b, 0.5f);
  // game events
  b = {}; AddNoise(b, R, 0, 1.4, 0.5, 0.05, 0.4, 0.6, 11);
  for (int i = 0; i < 16; ++i) Clack(b, 0.2 + i * 0.07, 1300 + (i * 211) % 700, 0.35);
  Save("build_level", b, 0.6f);
  b = {};
  { const int n[] = {67, 67, 79}; for (int i = 0; i < 3; ++i) AddTone(b, R, i * 0.3, NoteHz(n[i]), i == 2 ? 0.45 : 0.16, kSquare, 0.5, 0.005, i == 2 ? 0.3 : 0.1); }
  Save("get_ready", b, 0.6f);
  b = {}; { const int n[] = {72, 76, 79, 84, 88}; Arp(b, 0, n, 5, 0.09, 0.7, 0.5, false); } Save("arcade_level_cleared", b, 0.75f);
  b = {};
  { const int n[] = {72, 76, 79, 84}; Arp(b, 0, n, 4, 0.12, 0.5, 0.5, false);
    const int c[] = {72, 76, 79, 84, 88}; for (int x : c) AddPluck(b, R, 0.55, NoteHz(x), 1.4, 0.35, false);
    AddPluck(b, R, 0.55, NoteHz(96), 1.2, 0.25, true); }
  Save("classic_cleared_hi", b, 0.8f);
  b = {}; { const int c[] = {72, 76, 79}; for (int x : c) AddPluck(b, R, 0, NoteHz(x), 1.2, 0.4, false); } Save("classic_cleared_nohi", b, 0.7f);
  b = {};
  { const int n[] = {69, 72, 76, 81}; Arp(b, 0, n, 4, 0.12, 0.5, 0.5, false);
    const int c[] = {69, 73, 76, 81}; for (int x : c) AddPluck(b, R, 0.55, NoteHz(x), 1.4, 0.35, false); }
  Save("game_over_hi", b, 0.8f);
  b = {}; { const int n[] = {76, 74, 71, 67, 64}; Arp(b, 0, n, 5, 0.18, 0.6, 0.5, false); } Save("game_over_nohi", b, 0.7f);
  for (int k = 2; k <= 5; ++k) {
    b = {};
    int base = 72 + (k - 2) * 3;
    const int n[] = {base, base + 4, base + 7, base + 12};
    Arp(b, 0, n, k > 3 ? 4 : 3, 0.05, 0.4, 0.5, true);
    Save("combo_" + std::to_string(k), b, 0.7f);
  }
  // jingle when loading is complete
  b = {};
  { const int mel[] = {72, 79, 76, 81, 79, 84}; const double at[] = {0, 0.18, 0.36, 0.54, 0.72, 0.95};
    for (int i = 0; i < 6; ++i) AddPluck(b, R, at[i], NoteHz(mel[i]), i == 5 ? 1.5 : 0.5, 0.5, i == 5);
    const int c[] = {60, 64, 67}; for (int x : c) AddTone(b, R, 0.95, NoteHz(x), 1.4, kTriangle, 0.12, 0.02, 0.6); }
  Save("jingle", b, 0.8f);
}

}  // namespace gen
