#pragma once

namespace kestrovan {

// How a reading pass went: `unrecognized` when the day's marker lines were
// all beyond the reader (the folder holds transcripts in a form it does not
// know), `ok` otherwise.
enum class ReadOutcome { ok, unrecognized };

}  // namespace kestrovan
