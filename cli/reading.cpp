// polycone-cli reads its input: a document or a cdd file, by content or as
// --input-format says.

#include "cli/reading.h"

#include "cli/messages.h"
#include "cli/mpi_driver.h"
#include "cli/signals.h"
#include "core/failure.h"
#include "core/utilities.h"
#include "model/document_file.h"
#include "model/input_file.h"

#include <string>

#include <unistd.h>

namespace pc {

TInput ReadInput(const TOptions& o, const std::string& name) {
    const bool standardInput = o.file == "-";
    std::string bytes;
    try {
        bytes = standardInput ? ShareStandardInput([&] {
            return ReadStreamBytes(STDIN_FILENO, [&] { CheckPoint(name); });
        })
                              : ReadFileBytes(o.file);
    } catch (const TPolyError& e) {
        throw Failure{name + ": " + e.what()};
    }
    try {
        return ReadInputBytes(bytes, standardInput ? "" : o.file, o.inputFormat);
    } catch (const TPolyError& e) {
        throw Failure{name + ": " + e.what()};
    }
}

} // namespace pc
