#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/temporary_file.h"

namespace vextral {

// Writes a file of edge options (the GBK lines as they are) in `folder`, under a name no one can
// guess, readable and changeable by Administrators and SYSTEM only, whatever the folder passes
// down. Null when it could not be written.
std::shared_ptr<TemporaryFile> writeEdgeOptionsFile(const std::wstring& folder,
                                                    std::string_view lines);

}  // namespace vextral
