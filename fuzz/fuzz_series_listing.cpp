/*
 * libFuzzer entry that feeds each input to the series listing check.
 */
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return tollvex::fuzz::RunCheck(tollvex::fuzz::CheckSeriesListing, data, size);
}
