// Writes the PNG-logo document of the build benchmarks (and its 1024-pixel logo beside it):
//   make_bench_documents FOLDER   ->   FOLDER/PNGLogo.sigilcraft, FOLDER/logo-1024.png
#include "benchDocuments.h"
#include "engine/coreServices.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_bench_documents FOLDER\n";
    return 2;
  }
  installCoreServices();
  try {
    const std::filesystem::path document = std::filesystem::path(argv[1]) / "PNGLogo.sigilcraft";
    benchDocuments::makePNGLogoDocument(document);
    std::cout << document.string() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "make_bench_documents: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
