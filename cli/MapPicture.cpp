// The picture is made whole and compressed by libpng's simplified writer into
// memory, then written through the report's file replacement; libpng's own
// error paths then never unwind through this program's frames.
#include "cli/MapPicture.h"

#include <png.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "cli/MapFont.h"
#include "core/Text.h"
#include "model/SizeUnits.h"
#include "treemap/TreeMap.h"

namespace cli {
namespace {

// Dark ink on light tiles, white on dark ones (by the label's middle pixel).
uint32_t InkOn(uint32_t pixel) {
  const int luma = (299 * ((pixel >> 16) & 0xFF) + 587 * ((pixel >> 8) & 0xFF) + 114 * (pixel & 0xFF)) / 1000;
  return luma >= 110 ? 0x000000 : 0xFFFFFF;
}

void DrawLabels(const treemap::TreeMap& map, const MapFont& font, std::vector<uint32_t>& pixels) {
  const int line = font.LineHeight();
  const auto sizeText = [&map](uint32_t tile) { return FormatSizeInUnits(map.TileSize(map.Tiles()[tile])); };
  const std::vector<treemap::LabelSpot> spots = map.LabelSpots(2 * line, [&](uint32_t tile) {
    const int width = std::max(font.Width(map.TileName(map.Tiles()[tile])), font.Width(sizeText(tile)));
    return treemap::LabelSize{width, 2 * line};
  });
  for (const treemap::LabelSpot& spot : spots) {
    const std::u16string_view name = map.TileName(map.Tiles()[spot.tile]);
    const std::u16string size = sizeText(spot.tile);
    const int middleX = (spot.text.left + spot.text.right) / 2;
    const int middleY = (spot.text.top + spot.text.bottom) / 2;
    const uint32_t ink = InkOn(pixels[static_cast<size_t>(middleY) * static_cast<size_t>(map.Width()) +
                                      static_cast<size_t>(middleX)]);
    font.Draw(name, middleX - font.Width(name) / 2, spot.text.top, ink, pixels, map.Width(), map.Height());
    font.Draw(size, middleX - font.Width(size) / 2, spot.text.top + line, ink, pixels, map.Width(), map.Height());
  }
}

// The 0xFFRRGGBB picture turned into 8-bit RGB rows in its own memory (each
// pixel's three bytes land at or before where its four were read): no second
// picture's worth of fresh pages.
unsigned char* RgbInPlace(std::vector<uint32_t>& pixels) {
  unsigned char* const rgb = reinterpret_cast<unsigned char*>(pixels.data());
  unsigned char* out = rgb;
  for (const uint32_t pixel : pixels) {
    const unsigned char red = static_cast<unsigned char>(pixel >> 16);
    const unsigned char green = static_cast<unsigned char>(pixel >> 8);
    const unsigned char blue = static_cast<unsigned char>(pixel);
    *out++ = red;
    *out++ = green;
    *out++ = blue;
  }
  return rgb;
}

}  // namespace

MapOutcome WriteMapPicture(const FolderNode& folder, const MapRequest& request) {
  MapOutcome outcome;
  treemap::TreeMap map;
  treemap::Options options;
  options.sizes = request.sizes;
  if (!map.Draw(folder, request.width, request.height, options)) {
    outcome.written = {false, EINVAL, false};
    return outcome;
  }
  std::vector<uint32_t>& pixels = map.PixelsToDrawOn();
  if (const std::unique_ptr<MapFont> font = MapFont::Find(outcome.fontTried)) {
    DrawLabels(map, *font, pixels);
    outcome.labelled = true;
  }

  const unsigned char* const rgb = RgbInPlace(pixels);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(request.width);
  image.height = static_cast<png_uint_32>(request.height);
  image.format = PNG_FORMAT_RGB;
  image.flags = PNG_IMAGE_FLAG_FAST;
  // At most this large: one pass, no second compression to learn the size;
  // left uninitialised, so only the pages written are ever touched.
  png_alloc_size_t bytes = PNG_IMAGE_PNG_SIZE_MAX(image);
  const std::unique_ptr<unsigned char[]> png(new unsigned char[bytes]);
  if (!png_image_write_to_memory(&image, png.get(), &bytes, 0, rgb, 0, nullptr)) {
    outcome.written = {false, ENOMEM, false};
    return outcome;
  }
  outcome.written = linesfile::WriteBytesFrom(text::FromUtf8(request.file), [&](const linesfile::BytesWriter& write) {
    write(std::string_view(reinterpret_cast<const char*>(png.get()), bytes));
  });
  return outcome;
}

}  // namespace cli
