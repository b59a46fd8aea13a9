// Replays the inputs the project reader fuzzer once failed on, and its seeds,
// through the same harness; a failing check there aborts this test.

#include "fuzz/project_reader_harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> fuzzInputs()
{
    const fs::path fuzzFolder = fs::path(GESTALO_TESTS_DIR) / "fuzz";
    std::vector<fs::path> inputs;
    for (const char* sub : { "regressions", "seeds" })
        for (const auto& entry : fs::directory_iterator(fuzzFolder / sub))
            inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

TEST(ProjectReaderFuzzInputs, AreReadWithoutFault)
{
    const std::vector<fs::path> inputs = fuzzInputs();
    ASSERT_FALSE(inputs.empty());
    const fs::path scratch = gestalo::fuzzing::fuzzScratchFolder();
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        std::ifstream in(input, std::ios::binary);
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        gestalo::fuzzing::runProjectReader(data.data(), data.size(), scratch);
    }
}

} // namespace
