#include "app/ListChoices.h"

#include "win/Profile.h"

namespace {

constexpr char16_t kSizeUnitsValue[] = u"SizeUnits";
constexpr char16_t kShowFilesValue[] = u"ShowFiles";

}  // namespace

ListChoices ListChoices::Stored() {
  ListChoices choices;
  choices.sizesInUnits = profile::GetInt(kSizeUnitsValue, 0) != 0;
  choices.showFiles = profile::GetInt(kShowFilesValue, 0) != 0;
  return choices;
}

void ListChoices::Store() const {
  profile::WriteInt(kSizeUnitsValue, sizesInUnits ? 1 : 0);
  profile::WriteInt(kShowFilesValue, showFiles ? 1 : 0);
}
