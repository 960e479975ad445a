// Names and sizes on the map's tiles for tallyra-cli, drawn with FreeType
// into the map's picture (the window draws its own with the list's font).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class MapFont {
 public:
  // The font named by TALLYRA_MAP_FONT when that is set and not empty, else
  // DejaVu Sans in the places Linux distributions put it. Null, with `tried`
  // naming what was looked for, when none opens.
  static std::unique_ptr<MapFont> Find(std::string& tried);
  // `path` at `pixels` per line; null when FreeType cannot open it.
  static std::unique_ptr<MapFont> Open(const std::string& path, int pixels);
  ~MapFont();
  MapFont(const MapFont&) = delete;
  MapFont& operator=(const MapFont&) = delete;

  int LineHeight() const;
  int Width(std::u16string_view text) const;
  // Draws `text` with its top left at (x, y) in 0xRRGGBB `colour` on 0xFFRRGGBB
  // pixels (rows of `width`), nothing outside [0, width) × [0, height).
  void Draw(std::u16string_view text, int x, int y, uint32_t colour, std::vector<uint32_t>& pixels, int width,
            int height) const;

 private:
  struct Library;
  MapFont() = default;
  std::unique_ptr<Library> m_library;
};

}  // namespace cli
