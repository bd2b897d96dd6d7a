// Reading the layout list file.
#include "game/board/LayoutList.h"

#include "engine/app/GameException.h"
#include "engine/io/BinaryDataReader.h"
#include "game/board/Dealer.h"
#include "platform/DiskPath.h"

namespace {

// Generous bounds, far past any board the game can show (its largest is
// 30 x 16 x 5 = 2400 cells in a list of 18): tile positions are bytes, so no
// side needs more than 257; a grid holds at most 65536 cells (64 x 64 x 16),
// the list at most 1000 layouts and 2^20 cells in all. Each grid is
// allocated as it is read, so these keep the start quick and small.
constexpr int32_t kMaxDimension = 257;
constexpr int64_t kMaxCells = int64_t{1} << 16;
constexpr int32_t kMaxLayouts = 1000;
constexpr int64_t kMaxListCells = int64_t{1} << 20;

[[noreturn]] void Damaged(const char* what) { throw GameTextException(0, "%s", what); }

}  // namespace

void ReadLayout(DataReader& reader, Layout* layout) {
  std::string name = reader.ReadString();
  std::string title = reader.ReadString();
  int32_t width = reader.ReadInt();
  int32_t height = reader.ReadInt();
  int32_t depth = reader.ReadInt();
  int32_t tileCount = reader.ReadInt();
  if (width < 0 || height < 0 || depth < 0 || width > kMaxDimension || height > kMaxDimension ||
      depth > kMaxDimension || int64_t{width} * height * depth > kMaxCells) {
    Damaged("a layout's grid size is negative or too large");
  }
  if (tileCount < 0) Damaged("a layout's tile count is negative");
  if (tileCount > kMaxDealtTiles) Damaged("a layout holds more tiles than a deal can");
  layout->SetName(name);
  layout->SetTitle(title);
  layout->Resize(width, height, depth);
  for (int32_t i = 0; i < tileCount; ++i) {
    int32_t x = reader.ReadByte();
    int32_t y = reader.ReadByte();
    int32_t layer = reader.ReadByte();
    Tile* tile = new Tile();
    if (!layout->AddTileAt(x, y, layer, tile)) {
      delete tile;
      Damaged("a tile lies outside its layout's grid");
    }
  }
}

void ReadLayoutList(const std::string& fileName, CountedDynamicArray<Layout*>& layouts) {
  BinaryDataReader reader;
  // The list is content; an open failure is reported by the reader itself.
  reader.Open(platform::ContentFilePath(fileName));
  CountedDynamicArray<Layout*> read;
  try {
    int32_t count = reader.ReadInt();
    if (count < 0) Damaged("the layout count is negative");
    if (count > kMaxLayouts) Damaged("the list holds more than 1000 layouts");
    int64_t cells = 0;
    for (int32_t i = 0; i < count; ++i) {
      Layout* layout = new Layout();
      read.AddElement(layout);
      ReadLayout(reader, layout);
      cells += int64_t{layout->GetWidth()} * layout->GetHeight() * layout->GetDepth();
      if (cells > kMaxListCells) Damaged("the layouts' grids hold more than 2^20 cells in all");
      layout->Normalize();
    }
    reader.Close();
  } catch (const GameTextException& e) {
    std::string what = e.GetMessage();
    while (!what.empty() && what.back() == '\n') what.pop_back();
    if (what.compare(0, 7, "ERROR: ") == 0) what.erase(0, 7);
    throw GameTextException(0, "ERROR: Damaged layout list %s: %s\n", fileName.c_str(),
                            what.c_str());
  }
  for (Layout* layout : read) layouts.AddElement(layout);
}
