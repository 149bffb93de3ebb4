/*
 * Covers three separate parts of rendering state: materials on renderers, settings held by each
 * device, and the choice and limits of cameras. The material test follows a shared asset as a
 * renderer turns it into its own copy. The settings test changes one device and reads the other to
 * show that nothing leaks between them. No test here looks at a drawn image; they read back
 * component and settings values.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/media/camera.h"
#include "platform/media/quality_settings.h"
#include "platform/media/render_settings.h"
#include "platform/media/skinned_mesh_renderer.h"
#include "tests/support/harness.h"

using namespace plat::media;

namespace {

TEST(Renderers, OwnMaterialCopiesLeaveTheSharedAssetAlone) {
    test::DeviceFixture fx;
    auto skin = std::make_shared<Material>("Default-Material");
    auto shirt = std::make_shared<Material>("Shirt");
    auto* a = fx.engine().createObject("A")->addComponent<SkinnedMeshRenderer>();
    auto* b = fx.engine().createObject("B")->addComponent<SkinnedMeshRenderer>();
    a->setSharedMaterials({skin, shirt, nullptr});
    b->setSharedMaterials({skin});

    // Asking for the material copies the first slot and keeps the copy in this renderer, so the
    // colour set below reaches neither the asset nor the other renderer.
    MaterialPtr own = a->material();
    EXPECT_EQ(own->name, "Default-Material (Instance)");
    own->setColor({1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(skin->color(), kWhite);  // the asset is untouched
    EXPECT_EQ(b->sharedMaterial(), skin);
    EXPECT_EQ(a->material(), own);  // made once

    std::vector<MaterialPtr> all = a->materials();
    ASSERT_EQ(all.size(), 3u);
    // The first slot was copied already, so only the shirt gets a new copy here.
    EXPECT_EQ(all[0], own);
    EXPECT_EQ(all[1]->name, "Shirt (Instance)");
    EXPECT_EQ(all[2], nullptr);  // empty slots stay empty
    a->setSharedMaterials(all);
    EXPECT_EQ(a->materials()[1], all[1]);  // its own copies are not copied again

    own->setTextureOffset("_MainTex", {0.0f, 0.25f});
    EXPECT_EQ(own->getTextureOffset("_MainTex"), glm::vec2(0.0f, 0.25f));
    // Properties never set read as defaults: scale 1 and, for a float, 0.
    EXPECT_EQ(own->getTextureScale("_MainTex"), glm::vec2(1.0f));
    EXPECT_FLOAT_EQ(own->getFloat("_Exposure"), 0.0f);
}

TEST(Settings, RenderAndQualityStateBelongToEachDevice) {
    test::MultiDevice devices(2);
    QualitySettings::of(devices[0]).lodBias = 0.5f;
    QualitySettings::of(devices[0]).shadows = ShadowQuality::HardOnly;
    RenderSettings::of(devices[0]).fog = true;
    EXPECT_FLOAT_EQ(QualitySettings::of(devices[1]).lodBias, 1.0f);
    EXPECT_EQ(QualitySettings::of(devices[1]).shadows, ShadowQuality::All);
    EXPECT_FALSE(RenderSettings::of(devices[1]).fog);
    {
        // While the scope lives, current() means the first device, whose fog was switched on
        // above.
        plat::DeviceScope scope(devices[0]);
        EXPECT_TRUE(RenderSettings::current().fog);
        RenderSettings::current().reset();
        EXPECT_FALSE(RenderSettings::current().fog);
    }
    devices.step();
    // The reset above touched render settings only, so the quality value survives it as well as
    // the step.
    EXPECT_FLOAT_EQ(QualitySettings::of(devices[0]).lodBias, 0.5f);  // lasts until set again
}

TEST(Cameras, MainCameraAndCullDistances) {
    test::DeviceFixture fx;
    auto* minimap = fx.engine().createObject("Minimap")->addComponent<Camera>();
    plat::GameObject* eye = fx.engine().createObject("Eye");
    eye->setTag("MainCamera");
    auto* cam = eye->addComponent<Camera>();
    EXPECT_EQ(Camera::main(fx.engine()), cam);
    cam->setEnabled(false);
    // The minimap camera is still enabled but lacks the tag, so it does not stand in as the main
    // camera.
    EXPECT_EQ(Camera::main(fx.engine()), nullptr);
    EXPECT_EQ(Camera::allCameras(fx.engine()), std::vector<Camera*>{minimap});

    cam->layerCullDistances[7] = 40.0f;
    EXPECT_FLOAT_EQ(cam->layerCullDistances[7], 40.0f);
    EXPECT_FLOAT_EQ(cam->layerCullDistances[0], 0.0f);
    cam->setFieldOfView(200.0f);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 179.0f);
    // A NaN is ignored and the last valid angle stays. It needs its own check, since a NaN fails
    // every ordered comparison and can slip through a plain clamp.
    cam->setFieldOfView(NAN);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 179.0f);
}

}  // namespace
