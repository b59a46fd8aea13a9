// libFuzzer entry for the project readers; see project_reader_harness.h.

#include "project_reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path scratch = gestalo::fuzzing::fuzzScratchFolder();
    gestalo::fuzzing::runProjectReader(data, size, scratch);
    return 0;
}
