#pragma once
// Base of every authored asset: one JSON file in an asset folder ("Items", "Emotes", ...),
// loaded once per device and shared by everything that refers to it.

#include <string>

namespace plat {

class Asset {
  public:
    Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;
    virtual ~Asset() = default;

    // The file name without ".json".
    const std::string& assetName() const { return name_; }
    const std::string& folder() const { return folder_; }
    // The registered kind the file was loaded as.
    const std::string& kindName() const { return kind_; }
    // The value of the kind's id field as text ("" for kinds without one).
    const std::string& assetId() const { return id_; }

  private:
    friend class AssetCatalogue;
    std::string name_;
    std::string folder_;
    std::string kind_;
    std::string id_;
};

}  // namespace plat
