// Glyphs are rendered one at a time as FreeType's grey coverage and blended:
// a picture holds a few hundred labels, so no glyph cache is worth keeping.
#include "cli/MapFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

namespace cli {
namespace {

constexpr int kLabelPixels = 12;

// The code point at `i`, moving past it (a lone surrogate stands for itself).
char32_t NextCodePoint(std::u16string_view text, size_t& i) {
  const char32_t unit = text[i++];
  // The bounds test comes before the second unit is read, so a high surrogate at the end of the
  // text is returned alone. For a pair, each half gives ten bits: D83D DE00 becomes 0x10000 +
  // (0x3D << 10) + 0x200 = 0x1F600.
  if (unit >= 0xD800 && unit < 0xDC00 && i < text.size() && text[i] >= 0xDC00 && text[i] < 0xE000) {
    return 0x10000 + ((unit - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  return unit;
}

}  // namespace

// Owns the FreeType handles. The face goes before the library it was made from, and the null
// checks cover an Open that gave up halfway.
struct MapFont::Library {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Library() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// Defined here because deleting m_library needs the complete Library type, which the header only
// declares.
MapFont::~MapFont() = default;

std::unique_ptr<MapFont> MapFont::Find(std::string& tried) {
  const char* named = std::getenv("TALLYRA_MAP_FONT");
  // A font named this way is the only one tried: if it does not open, the result is null and the
  // list below is not consulted.
  if (named && *named) {
    tried = named;
    return Open(named, kLabelPixels);
  }
  static const char* const kPlaces[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/TTF/DejaVuSans.ttf",
      "/usr/share/fonts/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
      "/usr/local/share/fonts/DejaVuSans.ttf",
  };
  tried = "DejaVuSans.ttf (or TALLYRA_MAP_FONT)";
  for (const char* place : kPlaces) {
    if (std::unique_ptr<MapFont> font = Open(place, kLabelPixels)) return font;
  }
  return nullptr;
}

std::unique_ptr<MapFont> MapFont::Open(const std::string& path, int pixels) {
  std::unique_ptr<MapFont> font(new MapFont);
  font->m_library = std::make_unique<Library>();
  Library& lib = *font->m_library;
  // Each early return destroys `font`, and with it whatever handles were already made.
  if (FT_Init_FreeType(&lib.library) != 0) return nullptr;
  if (FT_New_Face(lib.library, path.c_str(), 0, &lib.face) != 0) return nullptr;
  if (FT_Set_Pixel_Sizes(lib.face, 0, static_cast<FT_UInt>(pixels)) != 0) return nullptr;
  return font;
}

int MapFont::LineHeight() const { return static_cast<int>(m_library->face->size->metrics.height >> 6); }

int MapFont::Width(std::u16string_view text) const {
  FT_Face face = m_library->face;
  FT_Pos advance = 0;
  for (size_t i = 0; i < text.size();) {
    // FreeType's advances are in 1/64 pixel. A character that fails to load adds no width, just as
    // Draw skips it without moving the pen.
    if (FT_Load_Char(face, NextCodePoint(text, i), FT_LOAD_DEFAULT) == 0) advance += face->glyph->advance.x;
  }
  // Rounds up to whole pixels: 65 units give (65 + 63) >> 6 = 2.
  return static_cast<int>((advance + 63) >> 6);
}

void MapFont::Draw(std::u16string_view text, int x, int y, uint32_t colour, std::vector<uint32_t>& pixels, int width,
                   int height) const {
  FT_Face face = m_library->face;
  const int baseline = y + static_cast<int>(face->size->metrics.ascender >> 6);
  // The pen stays in 1/64 pixel, so fractions of an advance add up instead of being lost at each
  // glyph.
  FT_Pos pen = static_cast<FT_Pos>(x) << 6;
  const int inkRed = (colour >> 16) & 0xFF, inkGreen = (colour >> 8) & 0xFF, inkBlue = colour & 0xFF;
  for (size_t i = 0; i < text.size();) {
    if (FT_Load_Char(face, NextCodePoint(text, i), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    const int left = static_cast<int>(pen >> 6) + glyph->bitmap_left;
    const int top = baseline - glyph->bitmap_top;
    for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
      const int py = top + row;
      if (py < 0 || py >= height) continue;
      // Rows are `pitch` bytes apart, which need not equal the bitmap's width.
      const unsigned char* coverage = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      for (int column = 0; column < static_cast<int>(bitmap.width); ++column) {
        const int px = left + column;
        const int alpha = coverage[column];
        if (px < 0 || px >= width || alpha == 0) continue;
        uint32_t& pixel = pixels[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)];
        // Coverage 0 would keep the pixel and 255 gives pure ink; 51 over 200 with ink 0 gives 200
        // * 204 / 255 = 160.
        const auto blend = [alpha](int under, int ink) { return static_cast<uint32_t>((under * (255 - alpha) + ink * alpha) / 255); };
        pixel = 0xFF000000u | blend((pixel >> 16) & 0xFF, inkRed) << 16 | blend((pixel >> 8) & 0xFF, inkGreen) << 8 |
                blend(pixel & 0xFF, inkBlue);
      }
    }
    pen += glyph->advance.x;
  }
}

}  // namespace cli
