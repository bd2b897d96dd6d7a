// Tile: one playable piece of a board, covering 2 x 2 cells of one layer, with
// its face, the kind derived from the face and its position on the board.
// The board (Layout) sets the position when it places the tile; the dealer
// and the games set faces with SetTileFace.
#pragma once

#include <cstdint>

#include "engine/base/RefCounted.h"

// What a tile is for the rules; derived from the face by SetTileFace.
enum TileKind : int32_t {
  KIND_REMOVED = 0,  // no playable tile: its cells count as empty for the free rule
  KIND_REGULAR = 1,  // matches only the same face
  KIND_GROUP_A = 2,  // matches every other face of group A
  KIND_GROUP_B = 3,  // matches every other face of group B
  KIND_UNDEALT = 4,  // placed by the dealer but without a face yet (only while dealing)
};

// The three face tables, in the order in which SetTileFace looks them up.
constexpr int32_t kRegularFaceCount = 34;
constexpr int32_t kGroupFaceCount = 4;
extern const int32_t REGULAR_FACES[kRegularFaceCount];
extern const int32_t GROUP_A_FACES[kGroupFaceCount];
extern const int32_t GROUP_B_FACES[kGroupFaceCount];

// Faces are 0..42; 35 belongs to no table (kind KIND_REMOVED).
constexpr int32_t kFaceCount = 43;

// The kind a face gives: KIND_REMOVED for 35 and every number outside 0..42.
TileKind KindOfFace(int32_t face);

class Tile : public RefCounted {
 public:
  // Every field 0: face 0 and kind KIND_REMOVED until it is dealt.
  Tile() = default;
  // Takes position, face, kind and key; the copy has no holders and a clear
  // visited flag.
  Tile(const Tile& other);
  Tile& operator=(const Tile&) = delete;
  ~Tile() override;

  int32_t GetX() const { return x_; }
  int32_t GetY() const { return y_; }
  int32_t GetLayer() const { return layer_; }
  int32_t GetFace() const { return face_; }
  TileKind GetKind() const { return kind_; }
  // x << 16 | y << 8 | layer.
  int32_t GetKey() const { return key_; }

  // Stores the face and its kind (SetTileFace).
  void SetFace(int32_t face);
  // The kind alone; the dealer marks tiles undealt or taken off with it.
  void SetKind(TileKind kind) { kind_ = kind; }

  // Sets x, y, layer and the key; the board calls it when it places the tile.
  void SetPosition(int32_t x, int32_t y, int32_t layer);

  // Scratch flag of Layout::CountTilesBeneath.
  int32_t GetVisited() const { return visited_; }
  void SetVisited(int32_t visited) { visited_ = visited; }

 private:
  int32_t visited_ = 0;
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t layer_ = 0;
  int32_t face_ = 0;
  TileKind kind_ = KIND_REMOVED;
  int32_t key_ = 0;
};

// Stores the face on the tile and restores the tile's kind from it.
void SetTileFace(Tile* tile, int32_t face);
