// What the commands check before they write a file, and the descriptors a
// run may hold.
//
// A command never writes its output over one of its inputs: saving replaces
// the directory entry under the output's name, so an output name that is an
// input's own entry (or another name of the same file) would lose the input.
#pragma once

#include <cstddef>
#include <filesystem>

namespace telso::cli {

// Whether saving under `output` would replace the file `input` is read from
// (through its links): the output's own entry, not what a link there leads
// to, is the same file. False when either does not exist.
bool ReplacesInput(const std::filesystem::path& output, const std::filesystem::path& input);

// Throws graphics::EFCreateError "Cannot create file <output, full path>"
// when ReplacesInput.
void RefuseToReplaceInput(const std::filesystem::path& output, const std::filesystem::path& input);

// Raises the process's limit of open files to the most it may have (the
// hard limit) and returns the limit then in force.
std::size_t RaiseOpenFileLimit();

}  // namespace telso::cli
