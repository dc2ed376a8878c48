// Counting line feeds at memory speed: the one hot loop behind CountLines
// and behind stepping by many lines at once.
#pragma once

#include <cstddef>
#include <cstdint>

// The number of bytes 0x0A in [data, data + size).
uint64_t CountLineFeeds(const uint8_t* data, size_t size);

// Which kernel counts: the best the processor has, or a narrower one, so
// that tests can hold each against the plain count.
enum class LineScanKernel { Best, Sse2, Scalar };
void ChooseLineScanKernel(LineScanKernel kernel);
