/*
 * Looks up embedded files by request path and unpacks them on demand. embedded_assets fills the
 * table with spans over the compressed bytes, and AssetTable::asset finds an entry and runs
 * brotli_decompress on it at each call, keeping no unpacked copy.
 */
#include "manifest/assets.h"

#include <algorithm>
#include <array>
#include <memory>

#include <brotli/decode.h>

namespace corvela::manifest {

std::expected<std::string, std::string> brotli_decompress(std::span<const std::uint8_t> compressed) {
  // The deleter frees the decoder on every return below, the failures included.
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::unexpected(std::string("no se pudo crear el descompresor Brotli"));

  std::string out;
  std::array<std::uint8_t, 16384> chunk{};
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  while (true) {
    // The output window starts afresh each round, while next_in and available_in carry on where
    // the decoder stopped.
    std::size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Done before the result is examined, since the last round delivers bytes too: with 16000 of
    // 16384 left free, 384 are appended.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return std::unexpected(std::string("datos sobrantes tras el flujo Brotli"));
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // The whole input was handed over at the start, so a wish for more means the stream was
        // cut short; empty input ends here too.
        return std::unexpected(std::string("flujo Brotli truncado"));
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::unexpected(std::string("flujo Brotli no válido: ") +
                               BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())));
    }
  }
}

bool AssetTable::contains(std::string_view path) const {
  return std::ranges::any_of(entries, [&](const Asset& a) { return a.key == path; });
}

std::expected<std::string, std::string> AssetTable::asset(std::string_view path) const {
  // A linear search in which the first of equal keys wins.
  const auto it = std::ranges::find_if(entries, [&](const Asset& a) { return a.key == path; });
  if (it == entries.end()) return std::unexpected("recurso no encontrado: " + std::string(path));
  auto bytes = brotli_decompress(it->compressed);
  if (!bytes) return std::unexpected("no se pudo descomprimir " + std::string(path) + ": " + bytes.error());
  return bytes;
}

AssetTable embedded_assets() {
  AssetTable table;
  table.entries.push_back(Asset{"/index.html", embedded_launcher_page()});
  return table;
}

}  // namespace corvela::manifest
