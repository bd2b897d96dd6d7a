// BoardView: the component that shows one board (Layout) with one TileSet:
// tinted tile backgrounds per layer, faces and soft shadows painted into an
// off-screen back buffer that is repainted only when something changed. It
// also finds the tile under a point and tells where a tile is drawn, for the
// games, the play-screen effects and the dialog previews.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/DynamicArray.h"
#include "engine/base/Geometry.h"
#include "engine/gui/Container.h"

class Bitmap;
class Graphic;
class Layout;
class Mask;
class Tile;
class TileSet;

// How a board view draws its tiles; owned by the view it is given to.
class ShadowStyle {
 public:
  virtual ~ShadowStyle() = default;
  int32_t shadowsOn = 1;
  int32_t tilesOn = 1;
  int32_t facesOn = 1;
  uint8_t shadowAlpha = 0x80;
  int32_t shadowColor = 0;
};

// Number of per-layer tinted backgrounds; higher layers use the last one.
constexpr int32_t kTintedLayers = 10;

class BoardView : public Container {
 public:
  BoardView();
  ~BoardView() override;

  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  // Container::SetSize, then CenterBoard.
  void SetSize(int32_t width, int32_t height) override;

  // Takes ownership (the previous style is deleted); changed.
  virtual void SetShadowStyle(ShadowStyle* style);
  virtual ShadowStyle* GetShadowStyle() const { return style_; }
  // Take a reference, release the previous one, Relayout.
  virtual void SetTileSet(TileSet* tileSet);
  virtual void SetLayout(Layout* layout);
  virtual Layout* GetLayout() const { return layout_; }
  // Paints the board at (x, y) of the target within the clip (target
  // coordinates minus (x, y), i.e. board coordinates).
  virtual void Paint(Graphic* target, int32_t x, int32_t y, const Rect& clip);
  // Keeps the shadow layer mask when it has that size, else makes a new one;
  // fills it with 0.
  virtual void PrepareShadowMask(int32_t width, int32_t height);
  // The tile under a point of the parent's coordinates (top layer first), or
  // null; any tile in the grid counts.
  virtual Tile* HitTest(int32_t x, int32_t y);
  // Masks of the tile image's size: 255 where the tile is not covered by its
  // right and lower neighbours or by higher tiles; then cut to the tile
  // background's shape or to the face frame's shape.
  virtual void BuildCoverMask(Tile* tile, Mask* mask);
  virtual void BuildTileMask(Tile* tile, Mask* mask);
  virtual void BuildFaceMask(Tile* tile, Mask* mask);
  // Adds the shape of the tile anchored at the cell (if any) to the mask of
  // the tile at (tileX, tileY, tileZ).
  virtual void AddCover(int32_t cx, int32_t cy, int32_t cz, Mask* mask, int32_t tileX,
                        int32_t tileY, int32_t tileZ);
  // The board's size in pixels, each side at most kMaxBoardSide.
  static constexpr int32_t kMaxBoardSide = 2048;
  virtual void GetBoardPixelSize(int32_t& width, int32_t& height);
  virtual void CreateBackBuffer(int32_t width, int32_t height);
  virtual TileSet* GetTileSet() const { return tileSet_; }
  virtual void SetFaceAlpha(uint8_t alpha);
  virtual uint8_t GetFaceAlpha() const { return faceAlpha_; }
  virtual void CenterBoard();
  virtual void SetLayerTinting(int32_t flag);
  virtual int32_t IsLayerTinting() const { return layerTinting_; }

  // Recomputes tinted backgrounds, origin, board size, back buffer, centring
  // and the outside mask; nothing until both a layout and a tile set are set.
  void Relayout();
  // Board-coordinate top-left of the tile.
  void GetTilePosition(const Tile* tile, int32_t& x, int32_t& y) const;
  void GetTileImageRect(const Tile* tile, int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;
  // Position plus shadow offset, the larger of image and shadow sizes.
  void GetTileBounds(const Tile* tile, int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;
  // The tile's position in the parent's coordinates.
  void GetTileViewPosition(const Tile* tile, int32_t& x, int32_t& y) const;
  // Copies the tile's image rectangle of the back buffer to (0, 0) of the
  // target's display surface.
  void CopyTileImage(const Tile* tile, Graphic* target);
  // Asked as the tile is about to be taken off or put on the board (only its
  // position counts, not whether it is there yet): the next draw repaints
  // only where that changes pixels (the tile's own pixels and those of every
  // tile it may cover or uncover), the same pixels a whole repaint gives.
  void RepaintAroundTile(const Tile* tile);
  // Whether the next draw repaints anything of the back buffer.
  bool IsRepaintPending() const { return IsChanged() != 0 || !pendingAreas_.empty(); }
  // Its back buffer at its place; not known while a repaint is pending.
  bool GetAppearance(Appearance& out) const override;

  const Point& GetOrigin() const { return origin_; }
  int32_t GetCenterX() const { return centerX_; }
  int32_t GetCenterY() const { return centerY_; }
  int32_t GetBoardWidth() const { return boardWidth_; }
  int32_t GetBoardHeight() const { return boardHeight_; }
  Graphic* GetBackBuffer() const { return backBuffer_; }
  Mask* GetOutsideMask() const { return outsideMask_; }
  Mask* GetShadowLayerMask() const { return shadowLayerMask_; }
  // The tinted background of a layer (the last one above the table), or null.
  Bitmap* GetTintedBackground(int32_t layer) const;

 protected:
  // After a display loss: the surfaces, the tinted backgrounds, repaint.
  void RestoreSelf() override;

 private:
  void BuildTintedBackgrounds();
  void ComputeOrigin();
  // Unrounded tile position.
  void TilePositionF(int32_t x, int32_t y, int32_t z, float& px, float& py) const;
  // Calls cover(cx, cy, cz) for each cell whose tile may cover the tile:
  // its right and lower neighbours in the layer, then the cells above it.
  template <class Fn>
  void ForEachCoverCell(const Tile& tile, Fn cover) const;
  // Where the shape of the tile anchored at the cell lies in the mask of the
  // tile at (tileX, tileY, tileZ); false when no tile is anchored there or
  // it is removed.
  bool CoverOffset(int32_t cx, int32_t cy, int32_t cz, int32_t tileX, int32_t tileY,
                   int32_t tileZ, int32_t& ox, int32_t& oy) const;
  // The offsets of the shapes of the tiles that cover the tile, in its
  // mask's coordinates, in the order of ForEachCoverCell.
  void CollectCovers(const Tile& tile, std::vector<int32_t>& offsets) const;
  // The shape less the maximum of the shape at each offset.
  static void ShapeLessCovers(Mask& shape, const std::vector<int32_t>& offsets, Mask& mask);
  // The tile's mask as BuildTileMask makes it, kept per cell while the tiles
  // covering it stay; built in the scratch mask when the shape does not fit.
  Mask* CachedTileMask(Tile* tile, Mask* scratch);
  void ForgetTileMasks();
  // Every pixel the tile at the cell can draw on: its background, face,
  // shadow and shadow cut-out, in board coordinates.
  Rect TileFootprint(int32_t x, int32_t y, int32_t z) const;
  // Repaints the area of the back buffer over the target's current picture.
  void RepaintArea(Graphic* target, int32_t sx, int32_t sy, const Rect& area);

  Mask* shadowLayerMask_ = nullptr;
  Graphic* backBuffer_ = nullptr;
  Mask* outsideMask_ = nullptr;
  Layout* layout_ = nullptr;
  Point origin_;
  ShadowStyle* style_ = nullptr;
  TileSet* tileSet_ = nullptr;
  uint8_t faceAlpha_ = 255;
  int32_t centerX_ = 0;
  int32_t centerY_ = 0;
  int32_t boardWidth_ = 0;
  int32_t boardHeight_ = 0;
  int32_t layerTinting_ = 1;
  DynamicArray<Tile*> drawList_{10};
  CountedDynamicArray<Bitmap*> tinted_{10};
  // Scratch tile mask of the paint, kept while the tile image size stays.
  Mask* scratch_ = nullptr;
  struct CachedMask {
    std::vector<int32_t> covers;
    Mask* mask = nullptr;
  };
  std::unordered_map<int32_t, CachedMask> tileMasks_;
  std::vector<int32_t> coverOffsets_;
  // Areas of the back buffer the next draw repaints (when no whole repaint
  // is due).
  std::vector<Rect> pendingAreas_;
  // The picture an area is repainted in, kept while it is large enough.
  Graphic* repaintScratch_ = nullptr;
};

// A board view of one row of tiles (one per face) for the tile-set preview.
BoardView* MakeTileRowPreview(TileSet* tileSet, uint8_t alpha, int32_t color, int32_t shadows,
                              const std::vector<int32_t>& faces);
// A board view of a fresh random deal of the named layout.
BoardView* MakeLayoutPreview(const std::string& layoutName, TileSet* tileSet, uint8_t alpha,
                             int32_t color, int32_t shadows);
