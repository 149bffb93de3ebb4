/*
 * Keeps a renderer's material slots and swaps a slot's shared material for a private copy when a
 * caller asks for one to change. The copies are remembered through weak pointers, so a later
 * request finds its own copy in the slot and returns it as it is.
 */
#include "platform/media/renderer.h"

namespace plat::media {

void Renderer::setSharedMaterial(MaterialPtr material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
    } else {
        materials_[0] = std::move(material);
    }
}

bool Renderer::ownsInstance(const MaterialPtr& m) const {
    for (const auto& w : instances_) {
        if (w.lock() == m) return true;
    }
    return false;
}

MaterialPtr Renderer::instanceAt(size_t slot) {
    MaterialPtr& m = materials_[slot];
    if (!m || ownsInstance(m)) return m;
    MaterialPtr copy = m->copy();
    copy->name = m->name + " (Instance)";
    // Forget copies nobody holds any more, or the list would grow with each replaced material.
    std::erase_if(instances_, [](const std::weak_ptr<Material>& w) { return w.expired(); });
    instances_.push_back(copy);
    m = copy;
    return m;
}

MaterialPtr Renderer::material() {
    return materials_.empty() ? nullptr : instanceAt(0);
}

std::vector<MaterialPtr> Renderer::materials() {
    for (size_t i = 0; i < materials_.size(); ++i)
        instanceAt(i);
    return materials_;
}

}  // namespace plat::media
