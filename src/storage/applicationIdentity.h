#pragma once

#include <string>

// Who wrote a document: the running application's name, version and signature as packages
// record them, and the document file type the packages belong to.
struct applicationIdentity {
  std::string localizedName = "Sigilcraft";
  std::string versionText; // "0.1.0"
  double buildNumber = 0;  // grows with every release; newer documents are asked about
  std::string bundleSignature = "SGCR";
  std::string productWebAddress; // written into the package's text file when not empty

  // The identity in force. Tests replace it to act as an older or newer build.
  static applicationIdentity& current();
};

// The document file type.
struct documentFileType {
  static constexpr const char* kName = "Sigilcraft document";
  static constexpr const char* kExtension = "sigilcraft";
  static constexpr const char* kMacTypeCode = "SGCD";
};
