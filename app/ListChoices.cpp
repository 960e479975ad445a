/*
 * Loads and saves the choices as four integers through the profile functions. Stored falls back to
 * 0 for each and takes any other number as on for the three flags; Store writes them back under
 * the same names, flags as 0 or 1.
 */
#include "app/ListChoices.h"

#include "win/Profile.h"

namespace {

constexpr char16_t kSizeUnitsValue[] = u"SizeUnits";
constexpr char16_t kShowFilesValue[] = u"ShowFiles";
constexpr char16_t kShowMapValue[] = u"ShowMap";
constexpr char16_t kMapHeightValue[] = u"MapHeight";

}  // namespace

ListChoices ListChoices::Stored() {
  ListChoices choices;
  choices.sizesInUnits = profile::GetInt(kSizeUnitsValue, 0) != 0;
  choices.showFiles = profile::GetInt(kShowFilesValue, 0) != 0;
  choices.showMap = profile::GetInt(kShowMapValue, 0) != 0;
  choices.mapHeight = profile::GetInt(kMapHeightValue, 0);
  return choices;
}

void ListChoices::Store() const {
  profile::WriteInt(kSizeUnitsValue, sizesInUnits ? 1 : 0);
  profile::WriteInt(kShowFilesValue, showFiles ? 1 : 0);
  profile::WriteInt(kShowMapValue, showMap ? 1 : 0);
  profile::WriteInt(kMapHeightValue, mapHeight);
}
