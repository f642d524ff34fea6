/*
 * Builds a line's context by turning the bare file name into ReadState's key.
 */
#include "agents/LineContext.h"

#include "agents/ReadState.h"

namespace kestrovan {

LineContext LineContext::forFileName(std::string_view fileName, std::uint64_t offset) {
    return LineContext{ReadState::key(fileName), offset};
}

}  // namespace kestrovan
