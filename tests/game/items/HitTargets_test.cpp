// What a hit meets besides players and zombies: the impact effect and sound by the surface's
// tag, props that break and are removed after their delay, and the training dummy's
// reaction threshold.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/items/DestructibleProp.h"
#include "game/items/DummyScript.h"
#include "game/items/SurfacesManager.h"
#include "game/registry.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "platform/media/animator.h"
#include "platform/media/animator_controller.h"
#include "platform/media/audio_clip.h"
#include "platform/ui/input.h"
#include "tests/game/world/particle_test_support.h"
#include "tests/support/harness.h"

namespace {

// Each test gets its own device, so pools, props and key state don't carry over. The clips are
// named after their surfaces, so a test can tell from a clip's name which field of the manager was
// chosen.
class HitTargets : public ::testing::Test {
  protected:
    HitTargets() {
        particles = particle_test::makePools(fx.engine(), 2);
        fx.engine().beginConstruction();
        surfaces = fx.engine().createObject("Surfaces")->addComponent<SurfacesManager>();
        auto clip = [](const char* name) { return plat::media::makeClip(name, 0.3f); };
        surfaces->woodHitAudio = clip("wood");
        surfaces->dirtHitAudio = clip("dirt");
        surfaces->metalHitAudio = clip("metal");
        surfaces->rockHitAudio = clip("rock");
        surfaces->defaultHitAudio = clip("default");
        surfaces->waterContainerHitAudio = clip("water");
        fx.engine().endConstruction();
        // Registered before any prop() call, since the prop's effect is made from this prefab by
        // name while the prop is being constructed.
        fx.engine().registerPrefab(
            "Splinters", [](plat::GameObject& root) { root.engine().createObject("Chip", &root); });
    }
    // A prop with a model child, breaking into "Splinters" after `destroyTime`.
    DestructibleProp* prop(float destroyTime, glm::vec3 at = {3, 0, 3}) {
        // The fields have to be set before endConstruction: destroyEffect is read straight after
        // this helper returns, with no step between, so by then the prefab must already have been
        // turned into an object.
        fx.engine().beginConstruction();
        plat::GameObject* o = fx.engine().createObject("Crate");
        o->transform().setPosition(at);
        auto* p = o->addComponent<DestructibleProp>();
        // The model is a child of its own because breaking hides only gfx. The effect hangs on the
        // crate too, so switching off the whole crate would hide the effect with it.
        p->gfx = fx.engine().createObject("Model", o);
        p->destroyTime = destroyTime;
        p->pref_destroyEffect = plat::PrefabRef("Splinters");
        fx.engine().endConstruction();
        return p;
    }

    // Its engine holds the objects that the raw pointers here refer to; they own nothing and are
    // good only as long as the device.
    test::DeviceFixture fx;
    ParticleManager* particles = nullptr;
    SurfacesManager* surfaces = nullptr;
};

TEST_F(HitTargets, TheSurfaceTagChoosesTheEffectAndTheSound) {
    struct Case {
        const char* tag;
        const char* clip;
        const char* pool;
    };
    for (Case c :
         {Case{"Wood", "wood", "woodHitPool"}, Case{"Tree", "wood", "woodHitPool"},
          Case{"Ground", "dirt", "dirtHitPool"}, Case{"Stone", "rock", "rockHitPool"},
          Case{"Metal", "metal", "metalHit"}, Case{"WaterContainer", "water", "waterDrain"},
          Case{"Untagged", "default", "debrisPool"},
          Case{"Destructible", "default", "debrisPool"}}) {
        plat::GameObject* surface = fx.engine().createObject("Surface");
        surface->setTag(c.tag);
        // New for each case, so a clip left over from the case before can't pass for this one's.
        SurfacesManager::Clip clip;
        plat::GameObject* effect = surfaces->GetTagEffects(*surface, clip);
        ASSERT_NE(effect, nullptr) << c.tag;
        EXPECT_EQ(effect->name(), std::string("fx_") + c.pool) << c.tag;
        ASSERT_NE(clip, nullptr) << c.tag;
        EXPECT_EQ(clip->name, c.clip) << c.tag;
    }
    // Only the hit object's own tag counts: an untagged part of a wooden hut is debris.
    plat::GameObject* hut = fx.engine().createObject("Hut");
    hut->setTag("Wood");
    plat::GameObject* door = fx.engine().createObject("Door", hut);
    SurfacesManager::Clip clip;
    EXPECT_EQ(surfaces->GetTagEffects(*door, clip)->name(), "fx_debrisPool");
    EXPECT_EQ(clip->name, "default");
}

// The sound is handed back through the out parameter even when there is no effect to return, so a
// caller has to allow for a null effect beside a usable clip.
TEST_F(HitTargets, ASurfaceWhosePoolIsEmptyGivesItsSoundAndNoEffect) {
    test::DeviceFixture other;  // its own device: a manager with no metal pool
    particle_test::makePools(other.engine(), 1, {"metalHit"});
    auto* s = other.engine().createObject("Surfaces")->addComponent<SurfacesManager>();
    s->metalHitAudio = plat::media::makeClip("metal", 0.3f);
    plat::GameObject* pipe = other.engine().createObject("Pipe");
    pipe->setTag("Metal");
    SurfacesManager::Clip clip;
    EXPECT_EQ(s->GetTagEffects(*pipe, clip), nullptr);
    EXPECT_EQ(clip->name, "metal");
    EXPECT_TRUE(other.device().log().contains("null pool"));
}

TEST_F(HitTargets, APropBreaksOnceShowsItsOwnEffectAndGoesAfterItsDelay) {
    DestructibleProp* p = prop(0.5f);
    plat::GameObject* crate = &p->gameObject();
    // The effect exists from the start as an inactive child at the crate's origin. Breaking only
    // switches it on, and it is removed together with its parent.
    plat::GameObject* effect = p->destroyEffect.get();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->transform().parent(), &crate->transform());
    EXPECT_EQ(effect->transform().localPosition(), glm::vec3(0.0f));
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_TRUE(p->gfx->activeSelf());
    fx.step();

    p->Destroy();
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_FALSE(p->gfx->activeSelf());
    fx.step();
    EXPECT_GT(p->timer, 0.0f);
    // A second hit while breaking does nothing: no second routine, no restart.
    const float timer = p->timer;
    p->Destroy();
    EXPECT_FLOAT_EQ(p->timer, timer);
    // The Ref turns false once the object is destroyed, whereas the raw crate pointer would dangle
    // after the last steps.
    plat::Ref<plat::GameObject> alive(crate);
    // One step has run since the break, so this makes 21 steps, 0.35 s of the 0.5 s delay. The
    // next 20 bring it to 41 steps, about 0.68 s, which is past it.
    fx.steps(20);  // 0.33 s
    EXPECT_TRUE(alive);
    fx.steps(20);
    EXPECT_FALSE(alive);  // the effect with it
}

// A destroyTime of 0 marks the object for removal inside Destroy() itself, without waiting for a
// later update. The object can still be used until the frame ends, which is why destroyPending can
// be asked here.
TEST_F(HitTargets, WithNoDelayThePropGoesInTheFrameOfTheBreak) {
    DestructibleProp* p = prop(0.0f);
    fx.step();
    plat::Ref<plat::GameObject> alive(&p->gameObject());
    p->Destroy();
    EXPECT_TRUE(p->gameObject().destroyPending());  // removed at the end of this frame
    fx.step();
    EXPECT_FALSE(alive);
}

TEST_F(HitTargets, TheKeyTBreaksEveryIntactProp) {
    plat::Ref<plat::GameObject> a(&prop(1.0f, {0, 0, 0})->gameObject());
    plat::Ref<plat::GameObject> b(&prop(1.0f, {5, 0, 0})->gameObject());
    fx.step();
    // Destroy() is not called in this test: the key press alone, seen in the next step, starts the
    // break on both props.
    plat::ui::Input::of(fx.device()).keyDown(plat::ui::KeyCode::T);
    fx.step();
    EXPECT_FALSE(a->getComponent<DestructibleProp>()->gfx->activeSelf());
    EXPECT_FALSE(b->getComponent<DestructibleProp>()->gfx->activeSelf());
    // With the step above this is 71 steps, about 1.18 s, enough for the 1 s delay of both props.
    fx.steps(70);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST_F(HitTargets, TheDummyReactsFromItsThresholdOn) {
    // Has to come before the catalogue lookup below, which finds the "TrainingDummy" controller in
    // the authored data.
    plat::useAuthoredData(fx.device(), buildGameRegistry(), plat::defaultAssetsRoot());
    plat::GameObject* o = fx.engine().createObject("Dummy");
    auto* animator = o->addComponent<plat::media::Animator>();
    animator->setController(std::dynamic_pointer_cast<plat::media::RuntimeAnimatorController>(
        fx.device().subsystem<plat::AssetCatalogue>().find("AnimatorControllers",
                                                           "TrainingDummy")));
    auto* dummy = o->addComponent<DummyScript>();
    dummy->anim = animator;
    dummy->hitTreshold = 20;
    // Counts the "GetHit" plays recorded since the journal was last cleared; plays of other names
    // and other kinds of record add nothing.
    auto reactions = [&] {
        int n = 0;
        for (const auto& r : animator->journal().entries())
            n += r.kind == plat::media::AnimatorRecord::Kind::Play && r.name == "GetHit";
        return n;
    };
    struct Case {
        uint8_t amount;
        bool stun;
        int reacts;
    };
    // A punch (15) is below it; a weapon of 20 reaches it; stun changes nothing.
    for (Case c : {Case{15, false, 0}, Case{19, true, 0}, Case{20, false, 1}, Case{20, true, 1},
                   Case{255, false, 1}, Case{0, false, 0}}) {
        // Without this the count would run on: the second hit of 20 would read 2 instead of 1.
        animator->clearJournal();
        dummy->takeDamage(c.amount, c.stun);
        // The cast prints the amount as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(reactions(), c.reacts) << int(c.amount);
    }
    // Found as a damageable by the hit check.
    EXPECT_EQ(o->getComponent<IDamageable>(), dummy);
}

}  // namespace
