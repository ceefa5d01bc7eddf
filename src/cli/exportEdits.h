#pragma once

#include "base/Error.h"
#include "base/Value.h"
#include "model/IRKeys.h"

#include <string>

// Changes to a target's export options as the option panels would make them. Each takes the
// target's current jobs and returns them changed, or says why the change cannot be made.
namespace exportEdits {

// macOS targets only: one .icns file, or an .iconset folder of PNG files, of the same sizes.
Result<DictionaryArray> withFormat(IRKeys::targetType type, const DictionaryArray& jobs,
                                   const std::string& format);
// The images of the first job: those of these pixel sizes ("16,32,256") among the sizes the
// target's platform offers.
Result<DictionaryArray> withSizes(IRKeys::targetType type, const DictionaryArray& jobs,
                                  const std::string& list);
// The name of the first job's file or folder (without extension).
Result<DictionaryArray> withFileName(const DictionaryArray& jobs, const std::string& name);

} // namespace exportEdits
