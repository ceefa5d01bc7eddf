#pragma once

#include "BuildTestSupport.h"
#include "base/cvNotificationCenter.h"
#include "engine/BuildEngine.h"
#include "iconfile/iconReader.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace buildtest {

// Keeps the names, texts and senders of the notifications a build sends.
class Recorder : public cvNotificationListener {
public:
  void notificationReceived(const std::string& name, const std::any& value1,
                            const std::any& value2) override {
    names.push_back(name);
    if (value1.type() == typeid(std::string))
      texts.push_back(std::any_cast<std::string>(value1));
    if (value2.type() == typeid(std::shared_ptr<BuildEngine>))
      senders.push_back(std::any_cast<std::shared_ptr<BuildEngine>>(value2).get());
  }
  std::vector<std::string> names, texts;
  std::vector<const BuildEngine*> senders;
};

// One build on the generator's own thread, waited for, with its notifications delivered.
struct Build {
  std::shared_ptr<BuildEngine> generator = std::make_shared<BuildEngine>();
  cvNotificationCenter centre;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

  Build() {
    centre.listen(recorder, std::vector<std::string>{BuildEngine::kHandleMessageBox,
                                                     BuildEngine::kThreadEnded});
    generator->notificationCenter = &centre;
    generator->compressPNG = false;
  }
  void run(const IRDocument& document, std::vector<std::shared_ptr<IRTargetDescription>> targets,
           const fs::path& destination, bool single = false) {
    ASSERT_TRUE(generator->start(document, targets, destination, single));
    generator->wait();
    centre.timerFired();
  }
};

// The identifiers of the elements of a built .icns or .ico file, in file order.
inline std::vector<std::string> elementIDs(const fs::path& icnsOrIco) {
  const auto bytes = readFile(icnsOrIco);
  std::vector<std::string> errors;
  auto reader = icnsOrIco.extension() == ".icns" ? iconReader::readICNSData(bytes, errors)
                                                 : iconReader::readICOData(bytes, errors);
  std::vector<std::string> ids;
  if (reader)
    for (const auto& element : reader->elements)
      ids.push_back(element->identifierText());
  return ids;
}

} // namespace buildtest
