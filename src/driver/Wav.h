#pragma once
// The driver's audio file: 16-bit mono PCM at the device rate, as a RIFF
// WAVE file.
#include <cstddef>
#include <cstdint>

constexpr size_t WAV_HEADER_BYTES = 44;

// The header of a file holding `samples` samples.
void Wav_Header(uint8_t out[WAV_HEADER_BYTES], size_t samples);
// Writes the whole file; false when it cannot be written.
bool Wav_WriteFile(const char* path, const int16_t* samples, size_t count);
