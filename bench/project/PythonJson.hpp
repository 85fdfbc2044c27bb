#pragma once
// Python's json module on the same project file, timed inside a python3 subprocess: a reference
// for what a plain reader and writer of the format cost.

#include <filesystem>
#include <optional>

namespace bench {

enum class PythonJsonOperation { read, write };

// Seconds one operation took in a fresh python3 (after one untimed run of it): read is the file
// read plus json.loads; write is json.dumps(indent=2, sort_keys=True) into a file flushed to disk
// and renamed into place, beside the given file. None when python3 cannot be run.
std::optional<double> pythonJsonSeconds(const std::filesystem::path& file, PythonJsonOperation operation);

} // namespace bench
