// The resize layout's arithmetic, without a window: the main dialog's table on
// the template's geometry, and small tables for the rule kinds and overlaps.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/DialogLayout.h"
#include "app/MainLayout.h"
#include "app/Resource.h"

using layout::Rect;

namespace {

bool AllVisible(int32_t) { return true; }

constexpr int32_t kExit = 1;

// Template 102 with one dialog unit taken as one pixel: the arithmetic is the same.
const Rect kClient{0, 0, 496, 334};
const std::map<int32_t, Rect> kTemplate = {
    {IDC_PATH, {7, 7, 388, 21}},       {IDC_BROWSE, {389, 7, 406, 21}},    {IDC_UP, {409, 7, 436, 21}},
    {IDC_REFRESH, {439, 7, 489, 21}},  {IDC_IGNOREERR, {7, 26, 157, 36}},  {IDC_SKIPLINKS, {160, 26, 389, 36}},
    {IDC_VIEWTABS, {7, 40, 489, 54}},  {IDC_LIST, {7, 55, 489, 288}},
    {IDC_PRINT, {7, 313, 64, 327}},    {IDC_SAVE, {68, 313, 125, 327}},    {IDC_SETTINGS, {129, 313, 186, 327}},
    {kExit, {439, 311, 489, 327}},     {IDC_TOTAL, {171, 295, 471, 303}},  {IDC_SHOWMAP, {192, 315, 252, 325}},
};

DialogLayout RecordMainDialog() {
  std::vector<Rect> rects;
  for (const LayoutRule& rule : g_layoutRules) rects.push_back(kTemplate.at(rule.control));
  DialogLayout engine;
  engine.Record(kClient, g_layoutRules, rects);
  return engine;
}

std::map<int32_t, Rect> Place(DialogLayout& engine, const Rect& client) {
  std::map<int32_t, Rect> placed;
  for (const LayoutResult& result : engine.Resize(client, AllVisible)) {
    EXPECT_FALSE(result.overlapped) << result.control;
    placed[result.control] = result.rect;
  }
  return placed;
}

Rect Moved(const Rect& r, int dxLeft, int dyTop, int dxRight, int dyBottom) {
  return {r.left + dxLeft, r.top + dyTop, r.right + dxRight, r.bottom + dyBottom};
}

}  // namespace

TEST(MainDialogLayout, EveryControlOfTheTemplateHasOneRuleOfItsOwn) {
  std::map<int32_t, int> seen;
  for (const LayoutRule& rule : g_layoutRules) ++seen[rule.control];
  EXPECT_EQ(seen.size(), kTemplate.size());
  for (const auto& [control, count] : seen) {
    EXPECT_TRUE(kTemplate.contains(control)) << control;
    EXPECT_EQ(count, 1) << control;
  }
}

TEST(MainDialogLayout, GrowingFollowsEachControlsEdges) {
  // How each control moves when the client grows by (dx, dy): which of its
  // edges take the horizontal and the vertical growth.
  struct Follow {
    int32_t control;
    bool left, top, right, bottom;
  };
  const Follow follows[] = {
      {IDC_PATH, false, false, true, false},     {IDC_BROWSE, true, false, true, false},
      {IDC_UP, true, false, true, false},        {IDC_REFRESH, true, false, true, false},
      {IDC_IGNOREERR, false, false, false, false}, {IDC_SKIPLINKS, false, false, false, false},
      {IDC_VIEWTABS, false, false, true, false}, {IDC_LIST, false, false, true, true},
      {IDC_PRINT, false, true, false, true},     {IDC_SAVE, false, true, false, true},
      {IDC_SETTINGS, false, true, false, true},  {IDC_SHOWMAP, false, true, false, true},
      {kExit, true, true, true, true},
      {IDC_TOTAL, true, true, true, true},
  };
  const struct {
    int dx, dy;
  } growths[] = {{100, 0}, {0, 50}, {100, 50}, {1000, 700}, {1, 1}};
  for (const auto& growth : growths) {
    DialogLayout engine = RecordMainDialog();
    const auto placed = Place(engine, {0, 0, kClient.right + growth.dx, kClient.bottom + growth.dy});
    for (const Follow& f : follows) {
      const Rect expected = Moved(kTemplate.at(f.control), f.left ? growth.dx : 0, f.top ? growth.dy : 0,
                                  f.right ? growth.dx : 0, f.bottom ? growth.dy : 0);
      EXPECT_EQ(placed.at(f.control), expected) << "control " << f.control << " grown by " << growth.dx << ", "
                                                << growth.dy;
    }
  }
}

TEST(MainDialogLayout, MaximisingAndRestoringBringsEveryControlBackExactly) {
  DialogLayout engine = RecordMainDialog();
  Place(engine, {0, 0, 1913, 1017});
  Place(engine, {0, 0, 517, 349});
  Place(engine, {0, 0, 2560, 1400});
  EXPECT_EQ(Place(engine, kClient), kTemplate);
}

TEST(MainDialogLayout, ShrinkingBelowTheTemplateHidesWhatWouldOverlap) {
  // The dialog never gets this small (its minimum tracking size is its opening
  // size), but the engine still keeps later controls off earlier ones: at 200
  // pixels the Exit button slides onto Settings and is emptied; nothing else meets.
  DialogLayout engine = RecordMainDialog();
  for (const LayoutResult& r : engine.Resize({0, 0, 200, 334}, AllVisible)) {
    EXPECT_EQ(r.overlapped, r.control == kExit) << r.control;
    if (r.control == kExit) {
      EXPECT_EQ(r.rect, Rect{});
    }
  }
  EXPECT_EQ(Place(engine, kClient), kTemplate);
}

namespace {

// Two controls side by side: A stays at the left, B keeps its distance to the
// right edge, so narrowing the client slides B onto A.
std::vector<LayoutRule> SideBySide() {
  using namespace layout;
  return {
      {10, {kKeepDistance, 0, kLeft}, {kKeepDistance, 0, kTop}, {kKeepDistance, 0, kLeft}, {kKeepDistance, 0, kTop}},
      {20, {kKeepDistance, 0, kRight}, {kKeepDistance, 0, kTop}, {kKeepDistance, 0, kRight},
       {kKeepDistance, 0, kTop}},
  };
}

}  // namespace

TEST(DialogLayoutEngine, AnOverlappingControlGetsAnEmptyRectangleUntilThereIsRoomAgain) {
  DialogLayout engine;
  const std::vector<Rect> rects = {{10, 10, 110, 30}, {150, 10, 190, 30}};  // 10 pixels from the right edge
  engine.Record({0, 0, 200, 100}, SideBySide(), rects);

  const struct {
    int width;
    bool overlapped;
    Rect b;
  } steps[] = {
      {200, false, {150, 10, 190, 30}},
      {160, false, {110, 10, 150, 30}},  // touching is not overlapping
      {159, true, {}},
      {60, true, {}},
      {400, false, {350, 10, 390, 30}},
      {200, false, {150, 10, 190, 30}},
  };
  for (const auto& step : steps) {
    const auto& results = engine.Resize({0, 0, step.width, 100}, AllVisible);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].rect, rects[0]) << step.width;
    EXPECT_FALSE(results[0].overlapped);
    EXPECT_EQ(results[1].overlapped, step.overlapped) << step.width;
    EXPECT_EQ(results[1].rect, step.b) << step.width;
  }
}

TEST(DialogLayoutEngine, OnlyVisibleControlsHideEachOther) {
  DialogLayout engine;
  engine.Record({0, 0, 200, 100}, SideBySide(), std::vector<Rect>{{10, 10, 110, 30}, {150, 10, 190, 30}});
  for (const int32_t hidden : {10, 20}) {
    const auto& results = engine.Resize({0, 0, 100, 100}, [hidden](int32_t id) { return id != hidden; });
    EXPECT_FALSE(results[1].overlapped) << "hidden " << hidden;
    EXPECT_EQ(results[1].rect, (Rect{50, 10, 90, 30}));
  }
}

TEST(DialogLayoutEngine, AnEmptiedControlHidesNothingAfterIt) {
  // C sits where B was pushed: B is emptied by A, so C stays.
  using namespace layout;
  std::vector<LayoutRule> rules = SideBySide();
  rules.push_back(rules[0]);
  rules.back().control = 30;
  DialogLayout engine;
  engine.Record({0, 0, 200, 100}, rules, std::vector<Rect>{{10, 10, 110, 30}, {150, 10, 190, 30}, {120, 40, 140, 60}});
  const auto& results = engine.Resize({0, 0, 100, 100}, AllVisible);
  EXPECT_TRUE(results[1].overlapped);
  EXPECT_FALSE(results[2].overlapped);
  EXPECT_EQ(results[2].rect, (Rect{120, 40, 140, 60}));
}

TEST(DialogLayoutEngine, ProportionalRuleKeepsAQuarterOfTheWidth) {
  using namespace layout;
  const LayoutRule rule{7, {kProportional, 0, kLeft}, {kKeepDistance, 0, kTop}, {kProportional, 0, kRight},
                        {kKeepDistance, 0, kTop}};
  DialogLayout engine;
  engine.Record({0, 0, 400, 100}, std::vector<LayoutRule>{rule}, std::vector<Rect>{{100, 5, 300, 25}});
  // Left follows the left edge (0) at a quarter; right follows the right edge:
  // 400 + (300 - 400) * w / 400, rounded toward zero.
  const struct {
    int width;
    Rect expected;
  } cases[] = {{400, {100, 5, 300, 25}}, {800, {200, 5, 600, 25}}, {1000, {250, 5, 750, 25}},
               {401, {100, 5, 301, 25}}, {403, {100, 5, 303, 25}}, {7, {1, 5, 6, 25}}};
  for (const auto& c : cases) {
    EXPECT_EQ(engine.Resize({0, 0, c.width, 100}, AllVisible)[0].rect, c.expected) << c.width;
  }
}

TEST(DialogLayoutEngine, RuleKindsAndReferences) {
  using namespace layout;
  // B follows A: its left keeps its distance to A's right edge, its width and
  // height are kept; C's edges use kinds and references that place nothing.
  const std::vector<LayoutRule> rules = {
      {1, {kKeepDistance, 0, kLeft}, {kKeepDistance, 0, kTop}, {kProportional, 0, kRight}, {kKeepDistance, 0, kTop}},
      {2, {kKeepDistance, 1, kRight}, {kKeepDistance, 1, kVerticalCentre}, {kKeepWidth, 0, 0}, {kKeepHeight, 0, 0}},
      {3, {9, 0, kLeft}, {kKeepDistance, 4, kTop}, {kKeepDistance, 3, kRight}, {kKeepDistance, 0, 7}},
      {4, {kKeepDistance, 0, kHorizontalCentre}, {kProportional, 0, kVerticalCentre}, {kKeepWidth, 0, 0},
       {kKeepHeight, 0, 0}},
  };
  const std::vector<Rect> rects = {{0, 0, 100, 20}, {110, 5, 150, 15}, {5, 5, 6, 6}, {90, 40, 110, 50}};
  DialogLayout engine;
  engine.Record({0, 0, 200, 101}, rules, rects);
  const auto& results = engine.Resize({0, 0, 401, 201}, AllVisible);
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].rect, (Rect{0, 0, 201, 20}));  // 401 + (100 - 200) * 401 / 200: -200.5 becomes -200
  EXPECT_EQ(results[1].rect, (Rect{211, 5, 251, 15}));
  EXPECT_EQ(results[2].rect, (Rect{}));  // unknown kind and edge, later and own reference: all 0
  // Centre of 0..401 is 200; vertical centre 100 + (40 - 50) * 201 / 101 = 100 - 19 (toward zero).
  EXPECT_EQ(results[3].rect, (Rect{190, 81, 210, 91}));
}

TEST(DialogLayoutEngine, NothingHappensBeforeRecordingAndARecordReplacesTheLastOne) {
  DialogLayout engine;
  EXPECT_FALSE(engine.IsRecorded());
  EXPECT_TRUE(engine.Resize({0, 0, 10, 10}, AllVisible).empty());
  engine.Record({0, 0, 200, 100}, SideBySide(), std::vector<Rect>{{10, 10, 110, 30}, {150, 10, 190, 30}});
  engine.Resize({0, 0, 300, 100}, AllVisible);
  engine.Record({0, 0, 300, 100}, std::vector<LayoutRule>{SideBySide()[1]}, std::vector<Rect>{{1, 2, 3, 4}});
  EXPECT_TRUE(engine.Results().empty());
  const auto& results = engine.Resize({0, 0, 310, 100}, AllVisible);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].rect, (Rect{11, 2, 13, 4}));
}

TEST(DialogLayoutEngine, HugeSizesDoNotOverflow) {
  using namespace layout;
  const LayoutRule rule{1, {kProportional, 0, kLeft}, {kProportional, 0, kTop}, {kKeepDistance, 0, kRight},
                        {kKeepDistance, 0, kBottom}};
  DialogLayout engine;
  engine.Record({0, 0, 0, 0}, std::vector<LayoutRule>{rule}, std::vector<Rect>{{1000000, 1000000, 0, 0}});
  const auto& r = engine.Resize({0, 0, 2000000000, 2000000000}, AllVisible)[0].rect;
  EXPECT_EQ(r.left, INT32_MAX);  // 1e6 * 2e9 / 1 (an initial size of 0 counts as 1), clamped
  EXPECT_EQ(r.right, 2000000000);
}
