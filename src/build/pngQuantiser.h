#pragma once

#include "base/Error.h"
#include "base/Value.h"

#include <filesystem>
#include <optional>
#include <string>

// Runs the external PNG quantiser ("pngquant") on PNG files and data. Each run works in its
// own folder made with mkdtemp, so any number of runs, from any threads, never collide; the
// quantiser is started with an argument vector, never through a shell.
class pngQuantiser {
public:
  // Looks for the quantiser beside the running executable, then on the PATH.
  pngQuantiser();
  // Uses that executable (a path that does not exist acts as a missing quantiser).
  explicit pngQuantiser(std::filesystem::path executable);

  // The executable in use; empty when none was found.
  const std::filesystem::path& executable() const { return mexecutable; }

  // "pngquant" beside the running executable, else the first on the PATH; empty when none.
  static std::filesystem::path findExecutable();

  // Compresses the PNG file in place. True when the file was replaced by the quantised
  // version; otherwise the file is left as it was and the quantiser's output is logged.
  bool compressPNGFile(const std::filesystem::path& file) const;
  // The quantised bytes, or the input unchanged when anything fails.
  Bytes compressPNGData(const Bytes& png) const;

  static constexpr const char* kExecutableName = "pngquant";

private:
  // Quantises "in.png" inside `folder` into "out.png"; the quantised bytes, or an error whose
  // message is the quantiser's output (or the reason it did not run).
  Result<Bytes> quantise(const std::filesystem::path& folder) const;

  std::filesystem::path mexecutable;
};
