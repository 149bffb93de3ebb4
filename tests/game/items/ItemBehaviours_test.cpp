// The held models' own behaviours, on the shipped models: the compass needle against the
// heading of the body it is on, the digital clock's face and the watch's hand against the
// map's time of day, and the map's pointer against where the map stands.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "game/items/CompassScript.h"
#include "game/items/DigitalClockScript.h"
#include "game/items/MapScript.h"
#include "game/items/WatchScript.h"
#include "game/registry.h"
#include "game/world/EnvironmentManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_files.h"
#include "platform/media/text_mesh_3d.h"
#include "tests/support/harness.h"

namespace {

class ItemBehaviours : public ::testing::Test {
  protected:
    ItemBehaviours() {
        plat::useAuthoredData(fx.device(), buildGameRegistry());
        body = fx.engine().createObject("Body");
    }

    // The model held by the body, as a hand shows it.
    plat::GameObject* hold(const std::string& model) {
        plat::GameObject* shown = fx.engine().instantiate(model);
        EXPECT_NE(shown, nullptr);
        if (shown) shown->setParent(body, false);
        return shown;
    }

    // The map's clock, stopped at `hours`.
    void timeOfDay(float hours) {
        if (!environment) {
            environment =
                fx.engine().createObject("Environment")->addComponent<EnvironmentManager>();
            environment->setEnabled(false);
        }
        environment->currentTime = hours;
    }

    void face(glm::vec3 forward) {
        // A turn about the vertical takes +z to (sin, 0, cos).
        const float yaw = std::atan2(forward.x, forward.z);
        body->transform().setRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
        ASSERT_NEAR(glm::length(body->transform().forward() - glm::normalize(forward)), 0.0f,
                    1e-5f);
    }

    test::DeviceFixture fx;
    plat::GameObject* body = nullptr;
    EnvironmentManager* environment = nullptr;
};

// The needle reads 112 degrees facing north, and turns against the heading: east is -90, west
// +90, and south, straight across, counts as +180.
TEST_F(ItemBehaviours, TheCompassNeedleTurnsAgainstTheBodysHeading) {
    plat::GameObject* compass = hold("CompassModel");
    plat::GameObject* needle = compass->findChild("Face/Needle");
    ASSERT_NE(needle, nullptr);
    needle->transform().setLocalEulerAngles({20, 0, 0});  // a tilt of the needle stays
    struct Case {
        glm::vec3 forward;
        float needle;
    };
    for (const Case& c : {Case{{0, 0, 1}, 112}, Case{{1, 0, 0}, 202}, Case{{-1, 0, 0}, 22},
                          Case{{0, 0, -1}, 292}, Case{{1, 0, 1}, 157}}) {
        SCOPED_TRACE(testing::Message() << "facing " << c.forward.x << "," << c.forward.z);
        face(c.forward);
        fx.step();
        const glm::vec3 e = needle->transform().localEulerAngles();
        EXPECT_NEAR(e.x, 20.0f, 1e-3f);
        EXPECT_NEAR(e.y, 0.0f, 1e-3f);
        EXPECT_NEAR(e.z, c.needle, 1e-3f);
    }
}

// The clock's face shows the hours and the hundredths of the hour as minutes, both with two
// digits; the watch's hand turns once in 12 hours, backwards about its face.
TEST_F(ItemBehaviours, TheClocksReadTheMapsTimeOfDay) {
    plat::GameObject* clock = hold("AlarmClockModel");
    auto* display = clock->findChild("Display")->getComponent<plat::media::TextMesh3D>();
    ASSERT_NE(display, nullptr);
    plat::GameObject* hand = hold("WatchModel")->findChild("Face/Hand");
    ASSERT_NE(hand, nullptr);
    struct Case {
        float hours;
        const char* face;
        float hand;  // degrees about the face's axis
    };
    for (const Case& c :
         {Case{0, "00:00", 0}, Case{0.5f, "00:30", -15}, Case{3, "03:00", -90},
          Case{7.25f, "07:15", -217.5f}, Case{12, "12:00", 0}, Case{13.5f, "13:30", -45},
          Case{15, "15:00", -90}, Case{23.99f, "23:59", -359.7f}}) {
        SCOPED_TRACE(testing::Message() << c.hours << " h");
        timeOfDay(c.hours);
        fx.step();
        EXPECT_EQ(display->text, c.face);
        const glm::quat expected = glm::angleAxis(glm::radians(c.hand), glm::vec3(0, 0, 1));
        EXPECT_NEAR(std::abs(glm::dot(hand->transform().localRotation(), expected)), 1.0f, 1e-5f);
    }
}

TEST_F(ItemBehaviours, TheClockFaceFollowsItsSeparatorAndNumberFormat) {
    plat::GameObject* clock = hold("AlarmClockModel");
    auto* script = clock->getComponent<DigitalClockScript>();
    script->separator = ".";
    script->numberFormat = "d3";
    timeOfDay(9.5f);
    fx.step();
    EXPECT_EQ(clock->findChild("Display")->getComponent<plat::media::TextMesh3D>()->text,
              "009.030");
}

// Without the map's clock the faces keep what they show.
TEST_F(ItemBehaviours, ClocksWithoutTheMapsClockStayAsTheyAre) {
    plat::GameObject* clock = hold("AlarmClockModel");
    plat::GameObject* hand = hold("WatchModel")->findChild("Face/Hand");
    hand->transform().setLocalEulerAngles({0, 0, 10});
    fx.steps(2);
    EXPECT_EQ(clock->findChild("Display")->getComponent<plat::media::TextMesh3D>()->text, "00:00");
    EXPECT_NEAR(hand->transform().localEulerAngles().z, 10.0f, 1e-3f);
}

class MapPointer : public ItemBehaviours {
  protected:
    // A map of world x and z -100..100 on pointer units -1..1, the world origin at
    // (0.5, -0.25) on it.
    MapScript* holdMap() {
        plat::GameObject* model = hold("MapModel");
        auto* map = model->getComponent<MapScript>();
        map->localLimitMin = {-1, -1};
        map->localLimitMax = {1, 1};
        map->WorldLimitMin = {-100, -100};
        map->WorldLimitMax = {100, 100};
        map->offset = {0.5f, -0.25f};
        pointer = model->findChild("Sheet/Pointer");
        EXPECT_NE(pointer, nullptr);
        return map;
    }
    plat::GameObject* pointer = nullptr;
};

// The pointer stands where the map is, within the map's edges, at the depth it had, and turns
// with the body's heading as the compass's needle does (without its offset).
TEST_F(MapPointer, ThePointerFollowsTheMapWithinTheMapsEdges) {
    MapScript* map = holdMap();
    const float depth = pointer->transform().localPosition().z;
    struct Case {
        glm::vec3 at;
        glm::vec2 pointer;
    };
    for (const Case& c : {Case{{0, 5, 0}, {0.5f, -0.25f}}, Case{{30, 0, -40}, {0.8f, -0.65f}},
                          Case{{-30, 0, 90}, {0.2f, 0.65f}}, Case{{500, 0, -500}, {1, -1}},
                          Case{{-900, 0, 900}, {-1, 1}}}) {
        SCOPED_TRACE(testing::Message() << "at " << c.at.x << "," << c.at.z);
        body->transform().setPosition(c.at);
        fx.step();
        const glm::vec3 p = pointer->transform().localPosition();
        EXPECT_NEAR(p.x, c.pointer.x, 1e-5f);
        EXPECT_NEAR(p.y, c.pointer.y, 1e-5f);
        EXPECT_NEAR(p.z, depth, 1e-6f);
    }
    EXPECT_NEAR(map->mapScale.x, 100.0f, 1e-4f);
    face({1, 0, 0});
    fx.step();
    EXPECT_NEAR(pointer->transform().localEulerAngles().z, 270.0f, 1e-3f);
    face({-1, 0, 0});
    fx.step();
    EXPECT_NEAR(pointer->transform().localEulerAngles().z, 90.0f, 1e-3f);
}

// A map without a world range cannot place the pointer: it stays at the lower limits, logged.
TEST_F(MapPointer, AMapWithAnEmptyRangeKeepsThePointerAtItsLowerLimits) {
    for (int axis = 0; axis < 2; ++axis) {
        SCOPED_TRACE(axis == 0 ? "world range" : "map range");
        MapScript* map = holdMap();
        if (axis == 0) {
            map->WorldLimitMax.y = map->WorldLimitMin.y;
        } else {
            map->localLimitMax.x = map->localLimitMin.x;
        }
        body->transform().setPosition({30, 0, -40});
        const size_t warnings = fx.device().log().count(plat::LogKind::Warning);
        fx.step();
        EXPECT_GT(fx.device().log().count(plat::LogKind::Warning), warnings);
        const glm::vec3 p = pointer->transform().localPosition();
        EXPECT_EQ(p.x, -1.0f);
        EXPECT_EQ(p.y, -1.0f);
        map->gameObject().setActive(false);
        fx.engine().destroy(&map->gameObject());
    }
}

}  // namespace
