#pragma once
// A reference to a prefab by its name, as authored fields hold templates (an item's model, a
// pool's templates, a list's row): "field": "Crate" in a file, checked against the engine's
// prefabs when the file is read (an unknown name stays empty, with a warning). Instantiate
// it with Engine::instantiate(ref, ...); the name is also what network instantiation sends.

#include <string>
#include <utility>

namespace plat {

class PrefabRef {
  public:
    PrefabRef() = default;
    explicit PrefabRef(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    bool empty() const { return name_.empty(); }
    explicit operator bool() const { return !name_.empty(); }
    bool operator==(const PrefabRef&) const = default;

  private:
    std::string name_;
};

}  // namespace plat
