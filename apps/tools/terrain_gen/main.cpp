// Writes a terrain file from the seeded generator. The map's terrain is made with the
// defaults: `zsurv_terrain_gen --out assets/terrain/map.zterrain`.

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/physics/terrain_data.h"

int main(int argc, char** argv) {
    // The options write straight into p and the two strings, so whatever the command line leaves
    // out keeps its default; capture_default_str shows that default in the help text.
    plat::phys::TerrainGenParams p;
    std::string out = "assets/terrain/map.zterrain";
    std::string format = "u16";
    CLI::App app{"Generates a terrain heightfield file"};
    app.add_option("--out", out, "file to write")->capture_default_str();
    app.add_option("--seed", p.seed, "generator seed")->capture_default_str();
    app.add_option("--resolution", p.resolution, "samples per side")
        ->check(CLI::Range(plat::phys::TerrainData::kMinResolution,
                           plat::phys::TerrainData::kMaxResolution))
        ->capture_default_str();
    app.add_option("--size", p.size, "world size along x and z")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--height", p.heightScale, "highest hill")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--base", p.baseHeight, "plain level")->capture_default_str();
    app.add_option("--plateaus", p.plateaus, "flattened town sites")->capture_default_str();
    app.add_option("--format", format, "sample format")
        ->check(CLI::IsMember({"u16", "f32"}))
        ->capture_default_str();
    // On a bad option or --help this macro returns from main, so nothing is generated or written.
    CLI11_PARSE(app, argc, argv);

    plat::phys::TerrainData data = plat::phys::generateTerrain(p);
    std::string error;
    // IsMember has already limited format to u16 and f32, so the second branch means u16. A format
    // added to that list needs its own case here.
    auto f = format == "f32" ? plat::phys::TerrainSampleFormat::Float32
                             : plat::phys::TerrainSampleFormat::UInt16;
    // A failed save gives exit code 1 with the reason on standard error, and the summary below is
    // not printed.
    if (!plat::phys::saveTerrain(out, data, f, error)) {
        std::fprintf(stderr, "zsurv_terrain_gen: %s\n", error.c_str());
        return 1;
    }
    // The figures come from the generated data, so the height range shown is the one reached,
    // which can differ from --base and --height.
    std::printf("wrote %s: %d x %d samples over %.0f x %.0f, heights %.2f to %.2f\n", out.c_str(),
                data.resolution, data.resolution, data.sizeX, data.sizeZ, data.minHeight(),
                data.maxHeight());
    return 0;
}
