// Runs a fuzz target without libFuzzer: every file of the seed corpus, then a
// bounded number of deterministic mutations of each.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

// Feeds the linked fuzz target from files and directories named on the command line. All seeds are
// loaded first and run unchanged, then mutated copies follow from a generator with a fixed start
// value, so the same seeds in the same order give the same inputs. FUZZ_ITERATIONS sets the total
// of mutated runs, shared by all seeds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(p))
            for (auto& e : std::filesystem::directory_iterator(p))
                files.push_back(e.path());
        else
            files.push_back(p);
        for (auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
    }
    // One empty input keeps the modulo by the seed count below from dividing by zero.
    if (seeds.empty()) seeds.emplace_back();
    std::mt19937 rng(12345);
    const char* env = std::getenv("FUZZ_ITERATIONS");
    // atoi gives 0 for text that is no number, in which case the seeds alone are run.
    int iterations = env ? std::atoi(env) : 2000;
    size_t runs = 0;
    for (auto& s : seeds) {
        LLVMFuzzerTestOneInput(s.data(), s.size());
        ++runs;
    }
    for (int i = 0; i < iterations; ++i) {
        // A copy, so edits do not pile up in the seeds.
        std::vector<uint8_t> d = seeds[rng() % seeds.size()];
        int edits = 1 + rng() % 8;
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
            case 0:
                if (!d.empty()) d[rng() % d.size()] = static_cast<uint8_t>(rng());
                break;
            case 1:
                // The position lies before an existing byte, so nothing is appended; an empty
                // input takes the byte at 0, avoiding a modulo by zero.
                d.insert(d.begin() + (d.empty() ? 0 : rng() % d.size()),
                         static_cast<uint8_t>(rng()));
                break;
            case 2:
                if (!d.empty()) d.erase(d.begin() + rng() % d.size());
                break;
            case 3:
                // The new size runs from 0 to the present one, so this truncates and never grows
                // the input.
                if (!d.empty()) d.resize(rng() % (d.size() + 1));
                break;
            }
        }
        LLVMFuzzerTestOneInput(d.data(), d.size());
        ++runs;
    }
    std::printf("%zu inputs run\n", runs);
    return 0;
}
