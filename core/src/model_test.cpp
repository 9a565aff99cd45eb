/*
 * Checks the wording of event labels and the rule that marks a meet as one with results. Both
 * tests call the model's functions on small values built in place.
 */
#include "lenex/model.hpp"

#include <gtest/gtest.h>

namespace lenex {
namespace {

TEST(EventLabel, DistanceRelayAndStrokeName) {
    struct LabelCase {
        double distance;
        const char* stroke;
        int relayCount;
        const char* expected;
    };
    const LabelCase cases[] = {
        {100, "BREAST", 1, "100 м — Брасс"},
        {50, "FREE", 4, "4 × 50 м — Вольный стиль"},
        {12.5, "BACK", 1, "12.5 м — На спине"},
        {200, "IMRELAY", 4, "4 × 200 м — Комплексная эстафета"},
        {1500, "SURFACE", 1, "1500 м — Плавание в ластах"},
        {50, "XYZ", 1, "50 м — XYZ"},
        {100000, "FREE", 1, "100000 м — Вольный стиль"},
        {0.0001, "FREE", 2, "2 × 0.0001 м — Вольный стиль"},
        {25, "", 0, "25 м — "},
    };
    // The stroke is printed with a failure to help find the row.
    for (const auto& c : cases) EXPECT_EQ(eventLabel(c.distance, c.stroke, c.relayCount), c.expected) << c.stroke;
}

TEST(IsResultsMeet, AnEmptySwimListCounts) {
    Meet meet;
    meet.clubs.push_back({});
    meet.clubs[0].athletes.resize(2);
    // resize leaves both athletes without a swims list; emplace below gives one an empty list.
    EXPECT_FALSE(isResultsMeet(meet));
    meet.clubs[0].athletes[1].swims.emplace();
    EXPECT_TRUE(isResultsMeet(meet));
}

}  // namespace
}  // namespace lenex
