/*
 * Checks that the registered media types can be driven by name, as authored data and widgets do.
 * Values go in through registered fields while the object is under construction, and the results
 * are read from the typed components. Operations are then invoked by component and method name,
 * and the components' state shows whether they arrived.
 */
#include <gtest/gtest.h>

#include "platform/core/binding.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/media/audio_source.h"
#include "platform/media/camera.h"
#include "platform/media/particle_system.h"
#include "platform/media/types.h"
#include "tests/support/harness.h"

using namespace plat::media;

namespace {

// The argument's own type decides what the field value holds, so callers spell it out, as with
// std::string or int64_t.
plat::FieldValue value(auto v) {
    plat::FieldValue f;
    f.data = v;
    return f;
}

TEST(MediaTypes, AuthoredFieldsAndOperationsReachTheComponents) {
    auto registry = plat::Registry::build(registerMediaTypes);
    test::DeviceFixture fx;
    fx.device().setRegistry(registry);
    EXPECT_TRUE(registry->component("SkinnedMeshRenderer")->is("Renderer"));

    // An audio clip asset, and a source that plays it.
    const plat::AssetKind* clipKind = registry->assetKind("AudioClip");
    ASSERT_NE(clipKind, nullptr);
    EXPECT_EQ(clipKind->folder, "AudioClips");
    std::shared_ptr<plat::Asset> clip = clipKind->create();
    clipKind->field("name")->set(*clip, value(std::string("shot")));
    clipKind->field("length")->set(*clip, value(0.5f));

    plat::GameObject* gun = fx.engine().createObject("Gun");
    // Fields are set between beginConstruction and endConstruction, so that playOnAwake is already
    // false when the components wake. Set later, it would come too late to keep the source silent.
    fx.engine().beginConstruction();
    auto* source = gun->addComponent<AudioSource>();
    auto* flash = gun->addComponent<ParticleSystem>();
    auto* camera = gun->addComponent<Camera>();
    const plat::ComponentType* sourceType = source->registeredType();
    sourceType->field("clip")->set(*source, value(clip));
    sourceType->field("volume")->set(*source, value(3.0f));
    sourceType->field("playOnAwake")->set(*source, value(false));
    flash->registeredType()->field("playOnAwake")->set(*flash, value(false));
    flash->registeredType()->field("stopAction")->set(*flash, value(int64_t{1}));
    camera->registeredType()->field("cullingMask")->set(*camera, value(plat::LayerMask{0b1010}));
    camera->registeredType()->field("fieldOfView")->set(*camera, value(500.0f));
    fx.engine().endConstruction();

    ASSERT_NE(source->clip(), nullptr);
    EXPECT_EQ(source->clip()->name, "shot");
    // The authored 3.0 went through the same limit as setVolume, which tops out at 1; the field of
    // view of 500 likewise ends at 179.
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(flash->stopAction, ParticleStopAction::Disable);
    // The mask 0b1010 has bits 1 and 3 set.
    EXPECT_TRUE(camera->cullingMask.contains(3));
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 179.0f);

    // Widgets may start and stop them.
    EXPECT_TRUE(plat::invoke({gun, "AudioSource", "Play", {}, false}));
    EXPECT_TRUE(plat::invoke({gun, "ParticleSystem", "Play", {}, false}));
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(flash->isPlaying());
    EXPECT_TRUE(plat::invoke({gun, "ParticleSystem", "Emit", int32_t{3}, false}));
    // No step has run since Play, so the three emitted particles are the only ones.
    EXPECT_EQ(flash->particleCount(), 3);
    EXPECT_TRUE(plat::invoke({gun, "AudioSource", "Stop", {}, false}));
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
