// The folders and file names the commands propose, the same in every window.
//
// ProgramDir is the program's folder with its trailing separator; every
// text is UTF-8. The result files are opened from ProgramDir + "Data"; the
// Save commands propose ProgramDir + "Results" + separator + the record's
// tag (made safe, SafeFileName) + their suffix, every time afresh: nothing
// of an earlier choice, of this run or another, decides the folder. The
// program creates neither folder; a missing Results folder is reported as
// the file that cannot be created, never replaced by another folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace telso::shell {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

inline constexpr std::string_view kDataFolder = "Data";
inline constexpr std::string_view kResultsFolder = "Results";
inline constexpr std::string_view kAnalysisNameSuffix = " OC.txt";
inline constexpr std::string_view kChartNameSuffix = " OC.gif";
inline constexpr std::string_view kProtocolNameSuffix = " OC.pdf";
// Compared with a chosen name's end byte for byte, case-sensitively.
inline constexpr std::string_view kGifExtension = ".gif";
// Compared without regard to (ASCII) letter case.
inline constexpr std::string_view kPdfExtension = ".pdf";
// What replaces each character a proposed name may not hold.
inline constexpr char kFileNameReplacement = '_';

// A record tag made fit to stand in a proposed file name. The tag comes
// from the result file, so it may hold path separators, ".." or characters
// no file name may hold, any of which could steer the proposed path out of
// the Results folder or make it unusable. Each such character (control
// characters, C1 ones included, and / \ : * ? " < > |), each "..", and a dot
// at the start (a hidden file) becomes "_"; everything else stays as it is.
std::string SafeFileName(std::string_view name);

// ProgramDir + "Data": where Data's dialog starts, and the overview's folder.
std::string DataFolder(std::string_view programDir);
// ProgramDir + "Results": where every Save command's dialog starts.
std::string ResultsFolder(std::string_view programDir);
// ResultsFolder + separator + SafeFileName(recordTag) + suffix. A name
// longer than the folder's file system takes could be neither proposed nor
// saved: the tag is cut, by whole characters, to the room there is.
std::string ProposedResultPath(std::string_view programDir, std::string_view recordTag,
                               std::string_view suffix);

// The chosen name with ".gif" appended unless it ends in ".gif" exactly.
std::string WithGifExtension(std::string_view chosen);
// The chosen name with ".pdf" appended unless it ends in ".pdf" in any case.
std::string WithPdfExtension(std::string_view chosen);

// The folder part of a path (without its last separator); empty for a bare
// name. Both separators count on Windows, only "/" elsewhere.
std::string FolderOf(std::string_view path);
// The last part of a path.
std::string FileNameOf(std::string_view path);

// The report for a proposed name whose folder is missing (the Save
// commands say so instead of showing their dialog elsewhere); nothing when
// the folder is there.
std::optional<std::string> MissingFolderReport(std::string_view proposedPath);

// What the window says for a few seconds after a save: "Сохранено: " and
// the saved file's name (without its folder).
std::string SavedNotice(std::string_view path);

// "Cannot create file %s": what a save reports for a file it cannot create,
// also when the folder it is proposed in is missing.
std::string CannotCreateFileMessage(std::string_view path);

}  // namespace telso::shell
