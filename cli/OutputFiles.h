// What the commands check before they write a file, and the descriptors a
// run may hold.
//
// A command never writes its output over one of its inputs: saving replaces
// the directory entry under the output's name, so an output name that is an
// input's own entry (or another name of the same file) would lose the input.
#pragma once

#include "core/analysis/ResultFolder.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telso::cli {

// Whether saving under `output` would replace the file `input` is read from
// (through its links): the output's own entry, not what a link there leads
// to, is the same file. False when either does not exist.
bool ReplacesInput(const std::filesystem::path& output, const std::filesystem::path& input);

// Throws graphics::EFCreateError "Cannot create file <output, full path>"
// when ReplacesInput.
void RefuseToReplaceInput(const std::filesystem::path& output, const std::filesystem::path& input);

// Whether the file at `path` is a regular one that begins with the bytes
// `start` (a table or a book of an earlier run). Nothing else is opened, so
// that a named pipe cannot block.
bool BeginsWith(const std::filesystem::path& path, std::string_view start);

// The name of a record's batch outputs without folder and extension:
// "<tag> OC", or "<tag> OC (n)" from n = 2 on, the tag's bytes cut (back to
// the start of a UTF-8 character) so that the name with a four-byte
// extension fits `maxBytes`.
std::string OutputBase(const std::string& tag, int n, std::size_t maxBytes);

// Whether a directory entry holds the name `file`. A name whose entry
// cannot be looked at (a folder on the way that may not be searched, a path
// too long) is no held name but graphics::EFCreateError: it cannot be
// created, and counting on past it would never end.
bool OutputNameHeld(const std::filesystem::path& file);

// Whether `file` lies in OUTDIR under a name of the batch outputs' form
// ("<tag> OC.txt/.gif/.pdf" or "<tag> OC (n).ext", any letter case), which
// is this run's or an earlier one's.
bool NamedLikeAnOutput(const std::filesystem::path& file, const std::filesystem::path& outputDir);

// Whether `found` is `target` itself (a name of it that a search meets).
bool IsThatFile(const std::filesystem::path& found, const std::optional<std::filesystem::path>& target);

// The table and the book of a batch replace no input of the run and no
// output of this run or an earlier one, and not each other: throws
// graphics::EFCreateError with the file's full name before anything is
// written.
void RefuseUnsafeTargets(const std::optional<std::filesystem::path>& csv,
                         const std::optional<std::filesystem::path>& book,
                         const std::filesystem::path& outputDir,
                         const std::vector<analysis::FoundFile>& items);

// Raises the process's limit of open files to the most it may have (the
// hard limit) and returns the limit then in force.
std::size_t RaiseOpenFileLimit();

}  // namespace telso::cli
