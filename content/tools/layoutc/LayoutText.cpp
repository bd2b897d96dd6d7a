// Parsing, checking and compiling the text form of board layouts.
#include "LayoutText.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <tuple>

namespace {

bool IsBlank(const std::string& line) {
  return line.find_first_not_of(" \t") == std::string::npos;
}

// The keyword of a line ("layout", "title", "layer", "tile") and the rest
// after one space; an empty keyword for other lines.
std::string Keyword(const std::string& line, std::string& rest) {
  static const char* const kKeywords[] = {"layout", "title", "layer", "tile"};
  for (const char* keyword : kKeywords) {
    std::string k(keyword);
    if (line.compare(0, k.size(), k) != 0) continue;
    if (line.size() == k.size()) {
      rest.clear();
      return k;
    }
    if (line[k.size()] == ' ' || line[k.size()] == '\t') {
      rest = line.substr(k.size() + 1);
      return k;
    }
  }
  return std::string();
}

bool ParseInts(const std::string& text, std::vector<long>& values, size_t count) {
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    char* end = nullptr;
    long value = std::strtol(token.c_str(), &end, 10);
    if (end == token.c_str() || *end != '\0') return false;
    values.push_back(value);
  }
  return values.size() == count;
}

std::string Where(const std::string& file, int line) {
  return file + ":" + std::to_string(line) + ": ";
}

// A tile covers its anchor cell and the cells right, below and below right.
bool Covers(const TextTile& t, int x, int y) {
  return x >= t.x && x <= t.x + 1 && y >= t.y && y <= t.y + 1;
}

std::string TileName(const TextTile& t) {
  return "tile at column " + std::to_string(t.x) + ", row " + std::to_string(t.y) + ", layer " +
         std::to_string(t.layer);
}

// The game's free rule looks only at the layer right above a tile, so a tile
// under a higher one with an empty layer between them would count as free
// while it cannot be seen. Appends one message per such pair of tiles.
void CheckHiddenTiles(const TextLayout& layout, std::vector<std::string>& errors) {
  std::set<std::tuple<int, int, int>> cells;  // (column, row, layer)
  for (const TextTile& t : layout.tiles) {
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) cells.insert({t.x + dx, t.y + dy, t.layer});
    }
  }
  for (const TextTile& low : layout.tiles) {
    for (const TextTile& high : layout.tiles) {
      if (high.layer < low.layer + 2 || std::abs(high.x - low.x) > 1 ||
          std::abs(high.y - low.y) > 1) {
        continue;
      }
      int gap = -1;
      for (int y = low.y; y <= low.y + 1 && gap < 0; ++y) {
        for (int x = low.x; x <= low.x + 1 && gap < 0; ++x) {
          if (!Covers(high, x, y)) continue;
          for (int layer = low.layer + 1; layer < high.layer; ++layer) {
            if (cells.count({x, y, layer}) == 0) {
              gap = layer;
              break;
            }
          }
        }
      }
      if (gap < 0) continue;
      errors.push_back(Where(layout.file, low.line) + TileName(low) + " lies under the " +
                       TileName(high) + " (line " + std::to_string(high.line) +
                       ") with nothing on layer " + std::to_string(gap) +
                       " between them (a hidden tile would count as free)");
    }
  }
}

void PutInt(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>((value >> 24) & 0xFF));
  out.push_back(static_cast<char>((value >> 16) & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
  out.push_back(static_cast<char>(value & 0xFF));
}

void PutString(std::string& out, const std::string& text) {
  PutInt(out, static_cast<uint32_t>(text.size()));
  out += text;
}

}  // namespace

bool ParseLayoutText(const std::string& text, const std::string& fileName,
                     std::vector<TextLayout>& out, std::vector<std::string>& errors) {
  size_t errorsBefore = errors.size();
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  TextLayout* current = nullptr;
  int gridLayer = -1;  // the layer whose rows follow, -1 outside a grid
  int gridRow = 0;
  std::set<int> layersGiven;
  auto error = [&](const std::string& message) {
    errors.push_back(Where(fileName, lineNumber) + message);
  };

  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') continue;
    if (IsBlank(line)) {
      gridLayer = -1;
      continue;
    }
    std::string rest;
    std::string keyword = Keyword(line, rest);
    if (keyword.empty() && gridLayer >= 0) {
      for (size_t column = 0; column < line.size(); ++column) {
        char c = line[column];
        if (c == 'X') {
          current->tiles.push_back({static_cast<int>(column), gridRow, gridLayer, lineNumber});
        } else if (c != '.' && c != ' ') {
          error(std::string("unexpected character '") + c + "' in a layer row (use X, . or space)");
          break;
        }
      }
      ++gridRow;
      continue;
    }
    gridLayer = -1;
    if (keyword.empty()) {
      error("expected layout, title, layer or tile");
      continue;
    }
    if (keyword == "layout") {
      out.push_back(TextLayout());
      current = &out.back();
      current->name = rest;
      while (!current->name.empty() && (current->name.back() == ' ' || current->name.back() == '\t')) {
        current->name.pop_back();
      }
      current->file = fileName;
      current->line = lineNumber;
      layersGiven.clear();
      continue;
    }
    if (current == nullptr) {
      error(keyword + " before the first layout line");
      continue;
    }
    if (keyword == "title") {
      current->title = rest;
    } else if (keyword == "layer") {
      std::vector<long> values;
      if (!ParseInts(rest, values, 1) || values[0] < 0 || values[0] > 255) {
        error("layer needs one number from 0 to 255");
        continue;
      }
      if (!layersGiven.insert(static_cast<int>(values[0])).second) {
        error("layer " + std::to_string(values[0]) + " given twice");
        continue;
      }
      gridLayer = static_cast<int>(values[0]);
      gridRow = 0;
    } else if (keyword == "tile") {
      std::vector<long> values;
      if (!ParseInts(rest, values, 3) || values[0] < 0 || values[1] < 0 || values[2] < 0 ||
          values[0] > 255 || values[1] > 255 || values[2] > 255) {
        error("tile needs three numbers (column, row, layer) from 0 to 255");
        continue;
      }
      current->tiles.push_back({static_cast<int>(values[0]), static_cast<int>(values[1]),
                                static_cast<int>(values[2]), lineNumber});
    }
  }
  return errors.size() == errorsBefore;
}

bool CheckLayouts(const std::vector<TextLayout>& layouts, std::vector<std::string>& errors) {
  size_t errorsBefore = errors.size();
  std::set<std::string> names;
  for (const TextLayout& layout : layouts) {
    std::string where = Where(layout.file, layout.line);
    bool nameOk = !layout.name.empty() && layout.name != "RANDOM";
    for (char c : layout.name) {
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) nameOk = false;
    }
    if (!nameOk) {
      errors.push_back(where + "layout name '" + layout.name +
                       "' must be A-Z, 0-9 and _ only (and not RANDOM)");
    }
    if (!names.insert(layout.name).second) {
      errors.push_back(where + "layout name '" + layout.name + "' used twice");
    }
    size_t count = layout.tiles.size();
    if (count == 0 || count % 4 != 0 || count > 144) {
      errors.push_back(where + "layout " + layout.name + " has " + std::to_string(count) +
                       " tiles; it needs a multiple of 4 from 4 to 144");
    }
    for (size_t i = 0; i < count; ++i) {
      const TextTile& a = layout.tiles[i];
      if (a.x > 254 || a.y > 254) {
        errors.push_back(Where(layout.file, a.line) + "tile at column " + std::to_string(a.x) +
                         ", row " + std::to_string(a.y) + " lies too far out (at most 254)");
      }
      for (size_t j = 0; j < i; ++j) {
        const TextTile& b = layout.tiles[j];
        if (a.layer == b.layer && std::abs(a.x - b.x) < 2 && std::abs(a.y - b.y) < 2) {
          errors.push_back(Where(layout.file, a.line) + "tile at column " + std::to_string(a.x) +
                           ", row " + std::to_string(a.y) + ", layer " + std::to_string(a.layer) +
                           " overlaps the tile at column " + std::to_string(b.x) + ", row " +
                           std::to_string(b.y) + " (line " + std::to_string(b.line) + ")");
        }
      }
    }
    CheckHiddenTiles(layout, errors);
  }
  return errors.size() == errorsBefore;
}

std::string CompileLayoutList(const std::vector<TextLayout>& layouts) {
  std::string out;
  PutInt(out, static_cast<uint32_t>(layouts.size()));
  for (const TextLayout& layout : layouts) {
    int width = 2, height = 2, depth = 1;
    for (const TextTile& t : layout.tiles) {
      width = std::max(width, t.x + 2);
      height = std::max(height, t.y + 2);
      depth = std::max(depth, t.layer + 1);
    }
    PutString(out, layout.name);
    PutString(out, layout.title);
    PutInt(out, static_cast<uint32_t>(width));
    PutInt(out, static_cast<uint32_t>(height));
    PutInt(out, static_cast<uint32_t>(depth));
    PutInt(out, static_cast<uint32_t>(layout.tiles.size()));
    for (const TextTile& t : layout.tiles) {
      out.push_back(static_cast<char>(t.x));
      out.push_back(static_cast<char>(t.y));
      out.push_back(static_cast<char>(t.layer));
    }
  }
  return out;
}
