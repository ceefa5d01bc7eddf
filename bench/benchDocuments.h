#pragma once

#include <filesystem>

// The documents the build benchmarks and bench/build-vs-peer.sh work on: the example document,
// and a new document whose logo is a 1024-pixel PNG with fine detail and soft transparency
// (the example logo under a textured, noisy surface and a translucent glow), made the same
// way on every machine.
namespace benchDocuments {

std::filesystem::path exampleDocument();

// Writes the 1024-pixel logo PNG.
void makePNGLogo(const std::filesystem::path& file);

// A new document (as `sigilcraft new DOC --logo LOGO` makes it) at `document`, replacing one
// that exists; the logo is made beside it as "logo-1024.png". Throws on failure.
void makePNGLogoDocument(const std::filesystem::path& document);

} // namespace benchDocuments
