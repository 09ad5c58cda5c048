// synth: writes every sound clip of the game as a WAV file into the given folder (the generated content's
// "Sounds" folder at build time). The same build always writes the same samples.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/synth/Clips.h"
#include "tools/synth/Wav.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: synth OUTPUT_DIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "synth: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    for (const auto& clip : synth::AllClips()) {
        // Each clip has its own seed, so adding a clip never changes the others.
        uint32_t seed = 0x811C9DC5u;
        for (unsigned char ch : clip.name) seed = (seed ^ ch) * 16777619u;
        synth::Rng rng(seed);
        std::string file = (dir / (clip.name + ".wav")).string();
        if (!synth::WriteWav(file, clip.make(rng, clip.variant))) {
            std::fprintf(stderr, "synth: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    // The build's record that every clip is written.
    std::ofstream(dir / ".stamp") << synth::AllClips().size() << "\n";
    return 0;
}
