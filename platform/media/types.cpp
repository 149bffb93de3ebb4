// What authored data may set on the media components, and what widgets may call on them.
#include "platform/media/types.h"

#include "platform/core/registry.h"
#include "platform/media/animation.h"
#include "platform/media/animator.h"
#include "platform/media/audio_listener.h"
#include "platform/media/audio_low_pass_filter.h"
#include "platform/media/audio_source.h"
#include "platform/media/camera.h"
#include "platform/media/light.h"
#include "platform/media/material.h"
#include "platform/media/mesh_filter.h"
#include "platform/media/mesh_renderer.h"
#include "platform/media/particle_system.h"
#include "platform/media/skinned_mesh_renderer.h"
#include "platform/media/sprite_renderer.h"
#include "platform/media/terrain_detail.h"
#include "platform/media/text_mesh_3d.h"

namespace plat::media {

// The parameter has no name because only its type matters: it selects this overload. The numbers
// are written by hand and must follow the order of the enumerators, here None 0 to Callback 3; an
// enumerator inserted in the middle of the enum shifts the later ones and needs the same change
// here.
inline plat::EnumNames enumNames(ParticleStopAction) {
    return {{"None", 0}, {"Disable", 1}, {"Destroy", 2}, {"Callback", 3}};
}
inline plat::EnumNames enumNames(CameraClearFlags) {
    return {{"Skybox", 0}, {"SolidColor", 1}, {"Depth", 2}, {"Nothing", 3}};
}
inline plat::EnumNames enumNames(LightType) {
    return {{"Directional", 0}, {"Point", 1}, {"Spot", 2}};
}
inline plat::EnumNames enumNames(LightShadows) {
    return {{"None", 0}, {"Hard", 1}, {"Soft", 2}};
}
// Matches the declaration order in renderer.h, so the default mode, On, is 1.
inline plat::EnumNames enumNames(ShadowCastingMode) {
    return {{"Off", 0}, {"On", 1}, {"TwoSided", 2}, {"ShadowsOnly", 3}};
}

// A clip is described as a plain record: it has no folder and no id, and registerMediaTypes does
// not list it. As with the enums, the unnamed pointer serves only to select the overload.
inline plat::RecordFields<AnimationClip> recordFields(AnimationClip*) {
    return plat::RecordFields<AnimationClip>()
        .field("name", &AnimationClip::name)
        .field("length", &AnimationClip::length)
        .field("loop", &AnimationClip::loop);
}

// ---- assets: one JSON file each in their folder, found by name ----

PLAT_ASSET_KIND(AudioClip) {
    // The name is both the id and an ordinary field, so the loaded object carries the name it is
    // found by.
    kind.folder("AudioClips")
        .id("name")
        .field("name", &AudioClip::name)
        .field("length", &AudioClip::length);
}

PLAT_ASSET_KIND(Material) {
    // The cast names the exact setColor signature, the one taking a single Color, because a
    // template cannot deduce its argument from the bare name of an overloaded function. Colour and
    // main texture go through setters, while name, shader and passCount are given directly.
    kind.folder("Materials")
        .id("name")
        .field("name", &Material::name)
        .field("shader", &Material::shader)
        .field("passCount", &Material::passCount)
        .field("color", static_cast<void (Material::*)(const Color&)>(&Material::setColor))
        .field("mainTexture", &Material::setMainTexture);
}

// Controllers and override sets: one file each, found by name (the text forms are described
// in animator_controller.h).
PLAT_ASSET_KIND(RuntimeAnimatorController) {
    // The common base of the two controller kinds below. It names no folder, since the files
    // belong to the derived kinds, and it holds the id and name that those kinds do not repeat.
    kind.id("name").field("name", &RuntimeAnimatorController::setName);
}

PLAT_ASSET_KIND(AnimatorController) {
    // The base is given as a string, so the compiler does not notice a misspelt or renamed kind.
    // The four parts arrive as text and go through setters that take that form.
    kind.base("RuntimeAnimatorController")
        .folder("AnimatorControllers")
        .field("parameters", &AnimatorController::setParameterTexts)
        .field("layers", &AnimatorController::setLayerTexts)
        .field("states", &AnimatorController::setStateTexts)
        .field("transitions", &AnimatorController::setTransitionTexts);
}

PLAT_ASSET_KIND(AnimatorOverrideController) {
    // Shares the base with AnimatorController but has a folder of its own, so the two kinds of
    // file stay apart.
    kind.base("RuntimeAnimatorController")
        .folder("AnimatorOverrides")
        .field("controller", &AnimatorOverrideController::setBase)
        .field("overrides", &AnimatorOverrideController::setOverrideTexts);
}

PLAT_ASSET_KIND(Mesh) {
    kind.folder("Meshes")
        .id("name")
        .field("name", &Mesh::name)
        .field("vertexCount", &Mesh::vertexCount)
        .field("bounds", &Mesh::setBounds);
}

// ---- components ----

PLAT_COMPONENT(Animator) {
    // The strings are the names that data and widgets use, and they need not equal the C++ names:
    // "Play" calls playState. Renaming a method is harmless here, but changing a string breaks the
    // data that uses it.
    type.field("speed", &Animator::setSpeed)
        .field("controller", &Animator::setController)
        .operation("Play", &Animator::playState)
        .operation("SetTrigger", &Animator::setTrigger)
        .operation("ResetTrigger", &Animator::resetTrigger);
}

PLAT_COMPONENT(Animation) {
    // The cast selects the play overload that takes a clip name and returns bool.
    type.field("clips", &Animation::clips)
        .field("playAutomatically", &Animation::playAutomatically)
        .operation("Play", static_cast<bool (Animation::*)(const std::string&)>(&Animation::play))
        .operation("Stop", &Animation::stop);
}

PLAT_COMPONENT(AudioSource) {
    // Clip, volume, pitch and loop are applied through setters; pointing these entries at bare
    // members would skip whatever the setters do.
    type.field("clip", &AudioSource::setClip)
        .field("volume", &AudioSource::setVolume)
        .field("pitch", &AudioSource::setPitch)
        .field("loop", &AudioSource::setLoop)
        .field("mute", &AudioSource::mute)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .operation("Play", &AudioSource::play)
        .operation("Stop", &AudioSource::stop)
        .operation("Pause", &AudioSource::pause)
        .operation("UnPause", &AudioSource::unPause);
}

PLAT_COMPONENT(AudioLowPassFilter) {
    type.field("cutoffFrequency", &AudioLowPassFilter::setCutoffFrequency)
        .field("resonanceQ", &AudioLowPassFilter::setResonanceQ);
}

// Nothing to set or call, yet the type still needs its entry so that it can be registered below.
PLAT_COMPONENT(AudioListener) {}

PLAT_COMPONENT(ParticleSystem) {
    // play, stop and clear each have an overload with a withChildren flag, so the casts pick the
    // forms without arguments, which act on the descendants' systems too. emit has one form and
    // needs no cast. The stop action is an enum whose names come from the first enumNames above.
    // The bursts and the onStopped event are not in this list, so they are left to code.
    type.field("duration", &ParticleSystem::duration)
        .field("loop", &ParticleSystem::loop)
        .field("startDelay", &ParticleSystem::startDelay)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("simulationSpeed", &ParticleSystem::simulationSpeed)
        .field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("stopAction", &ParticleSystem::stopAction)
        .field("emissionEnabled", &ParticleSystem::emissionEnabled)
        .field("rateOverTime", &ParticleSystem::rateOverTime)
        .operation("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::play))
        .operation("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::stop))
        .operation("Clear", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::clear))
        .operation("Emit", &ParticleSystem::emit);
}

PLAT_COMPONENT(Camera) {
    // The field of view is the one entry here that goes through a setter.
    type.field("fieldOfView", &Camera::setFieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("cullingMask", &Camera::cullingMask)
        .field("layerCullSpherical", &Camera::layerCullSpherical)
        .field("depth", &Camera::depth)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("targetTexture", &Camera::targetTexture);
}

PLAT_COMPONENT(Light) {
    type.field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle)
        .field("shadows", &Light::shadows)
        .field("shadowStrength", &Light::shadowStrength);
}

PLAT_COMPONENT(TerrainDetail) {
    // Lists all twelve values of TerrainDetail, so a setting added to the class needs a line here
    // before data can reach it. Mind the spelling, which follows the members: basemapDistance but
    // baseMapResolution.
    type.field("detailObjectDistance", &TerrainDetail::detailObjectDistance)
        .field("detailObjectDensity", &TerrainDetail::detailObjectDensity)
        .field("treeDistance", &TerrainDetail::treeDistance)
        .field("basemapDistance", &TerrainDetail::basemapDistance)
        .field("heightmapMaximumLOD", &TerrainDetail::heightmapMaximumLOD)
        .field("heightmapPixelError", &TerrainDetail::heightmapPixelError)
        .field("castShadows", &TerrainDetail::castShadows)
        .field("wavingGrassAmount", &TerrainDetail::wavingGrassAmount)
        .field("wavingGrassSpeed", &TerrainDetail::wavingGrassSpeed)
        .field("wavingGrassStrength", &TerrainDetail::wavingGrassStrength)
        .field("wavingGrassTint", &TerrainDetail::wavingGrassTint)
        .field("baseMapResolution", &TerrainDetail::baseMapResolution);
}

PLAT_COMPONENT(Renderer) {
    // Authored materials go in as shared ones. No copy is made while loading; that waits until
    // code calls material() or materials().
    type.field("materials", &Renderer::setSharedMaterials)
        .field("shadowCastingMode", &Renderer::shadowCastingMode)
        .field("receiveShadows", &Renderer::receiveShadows);
}

PLAT_COMPONENT(MeshRenderer) {
    // Adds nothing of its own: materials and shadow settings come from the Renderer entry, found
    // by this string.
    type.base("Renderer");
}

PLAT_COMPONENT(SkinnedMeshRenderer) {
    // This renderer holds its mesh itself, so the field is here; for a MeshFilter the field of the
    // same name sets that component's sharedMesh.
    type.base("Renderer").field("mesh", &SkinnedMeshRenderer::sharedMesh);
}

PLAT_COMPONENT(SpriteRenderer) {
    // The colour here is the sprite's own tint, apart from the colour of the materials inherited
    // from Renderer.
    type.base("Renderer")
        .field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color);
}

PLAT_COMPONENT(MeshFilter) {
    type.field("mesh", &MeshFilter::sharedMesh);
}

PLAT_COMPONENT(TextMesh3D) {
    type.field("text", &TextMesh3D::text)
        .field("color", &TextMesh3D::color)
        .field("fontSize", &TextMesh3D::fontSize)
        .field("characterSize", &TextMesh3D::characterSize);
}

// Registers the types described above; a new description takes effect only once it has a line here
// too. Each base stands before the types that name it: RuntimeAnimatorController before the two
// controller kinds, and Renderer before the mesh, skinned mesh and sprite renderers. Keep that
// order when adding a derived type.
void registerMediaTypes(plat::Registry& r) {
    PLAT_REGISTER(r, AudioClip);
    PLAT_REGISTER(r, Material);
    PLAT_REGISTER(r, Mesh);
    PLAT_REGISTER(r, RuntimeAnimatorController);
    PLAT_REGISTER(r, AnimatorController);
    PLAT_REGISTER(r, AnimatorOverrideController);
    PLAT_REGISTER(r, Animator);
    PLAT_REGISTER(r, Animation);
    PLAT_REGISTER(r, AudioSource);
    PLAT_REGISTER(r, AudioLowPassFilter);
    PLAT_REGISTER(r, AudioListener);
    PLAT_REGISTER(r, ParticleSystem);
    PLAT_REGISTER(r, Camera);
    PLAT_REGISTER(r, Light);
    PLAT_REGISTER(r, TerrainDetail);
    PLAT_REGISTER(r, Renderer);
    PLAT_REGISTER(r, MeshRenderer);
    PLAT_REGISTER(r, SkinnedMeshRenderer);
    PLAT_REGISTER(r, SpriteRenderer);
    PLAT_REGISTER(r, MeshFilter);
    PLAT_REGISTER(r, TextMesh3D);
}

}  // namespace plat::media
